# `cmake --install` and the Debian package (cpack).
#
# The programs, the helper programs they start and the dialogs library they load all sit
# in PREFIX/lib/orvane/, because each finds the others in its own folder; the programs a
# person starts get links in PREFIX/bin/. The project's own shared libraries lie in the
# same folder, found through a RUNPATH of $ORIGIN, never through the build folder. The
# data roots are made by the set-up program from what is built into it, so there are no
# data files to install. Tests and benchmarks are not installed.

set(ORV_INSTALL_DIR lib/orvane)
set(ORV_INSTALLED_PROGRAMS Orvane KVContractor OrvaneSetup ZEVAvoz orv_scanner)
set(ORV_LINKED_PROGRAMS Orvane KVContractor OrvaneSetup ZEVAvoz)

# The project's shared libraries that `targets` link, directly or through each other.
function(orv_linked_libraries out)
  set(found "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue target)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(NOT TARGET ${link} OR link IN_LIST found)
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      get_target_property(type ${link} TYPE)
      if(imported)
        continue()
      endif()
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND found ${link})
      endif()
      list(APPEND queue ${link})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

orv_linked_libraries(ORV_INSTALLED_LIBRARIES ${ORV_INSTALLED_PROGRAMS} KRT_Dlgs)
list(REMOVE_ITEM ORV_INSTALLED_LIBRARIES KRT_Dlgs)

set_target_properties(${ORV_INSTALLED_PROGRAMS} KRT_Dlgs ${ORV_INSTALLED_LIBRARIES} PROPERTIES
  INSTALL_RPATH "$ORIGIN")
install(TARGETS ${ORV_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${ORV_INSTALL_DIR})
install(TARGETS KRT_Dlgs ${ORV_INSTALLED_LIBRARIES} LIBRARY DESTINATION ${ORV_INSTALL_DIR})

foreach(program IN LISTS ORV_LINKED_PROGRAMS)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK \"../${ORV_INSTALL_DIR}/${program}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program} -> ../${ORV_INSTALL_DIR}/${program}\")")
endforeach()

# The menu entries of the two editions and their icons.
install(FILES ${CMAKE_SOURCE_DIR}/app/desktop/orvane.desktop ${CMAKE_SOURCE_DIR}/app/desktop/kvcontractor.desktop
  DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/desktop/orvane.svg ${CMAKE_SOURCE_DIR}/app/desktop/kvcontractor.svg
  DESTINATION share/icons/hicolor/scalable/apps)

# One Debian package of everything above; its dependencies are the Debian packages of the
# shared libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Claims handling and estimating for property insurance adjusters and contractors")
set(CPACK_PACKAGE_CONTACT "ORVANE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
