# Helpers that every folder uses, so that each library and its tests are declared the same way.

set(ORV_PCH ${CMAKE_SOURCE_DIR}/cmake/orv_pch.h)
set(ORV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# One precompiled header for the whole tree, built once and reused by every target, so
# that adding a library or a test costs no extra header compilation.
add_library(orv_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/orv_pch.cpp)
target_link_libraries(orv_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_compile_options(orv_pch PRIVATE ${ORV_WARNINGS})
set_target_properties(orv_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_precompile_headers(orv_pch PRIVATE ${ORV_PCH})

# The tests' precompiled header adds GoogleTest to it.
if(ORV_BUILD_TESTS)
  add_library(orv_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/orv_pch.cpp)
  target_link_libraries(orv_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest)
  target_compile_options(orv_test_pch PRIVATE ${ORV_WARNINGS})
  set_target_properties(orv_test_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(orv_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/orv_test_pch.h)
endif()

# The libraries that hold the program's process-wide state (the table engine's session,
# aliases and locks, the message service, the modal runner, the current user). They are
# shared libraries, so that the dialogs library loaded at run time (dialogs/) works with
# the program's own copy of them rather than a second one of its own.
set(ORV_SHARED_LIBRARIES orv_platform orv_db orv_report orv_dataui orv_foundation orv_controls)

# orv_library(<target> SOURCES ... [DEPS ...] [SHARED])
# One library per folder; its folder is its public include root (so code includes
# "platform/db/Table.h" style paths from the repository root).
function(orv_library target)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SHARED OR target IN_LIST ORV_SHARED_LIBRARIES)
    add_library(${target} SHARED ${ARG_SOURCES})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM orv_pch)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# orv_tests(<target> SOURCES ... [DEPS ...] [OWN_MAIN])
# A GoogleTest executable; a Qt application object exists for every test (offscreen).
# OWN_MAIN: the sources bring their own main() (to make a special application object).
function(orv_tests target)
  if(NOT ORV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  if(ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_testsupport GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_testmain GTest::gtest GTest::gmock)
  endif()
  target_precompile_headers(${target} REUSE_FROM orv_test_pch)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORV_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
