# Helpers that every folder uses, so that each library and its tests are declared the same way.

set(ORV_PCH ${CMAKE_SOURCE_DIR}/cmake/orv_pch.h)
set(ORV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Libraries and tests compile as unity builds: a batch of source files compiled as one
# translation unit parses the shared headers (Qt's, the table engine's, GoogleTest's) once
# instead of once per file, which saves much of the time of a build from scratch. A file whose
# file-local names clash with a neighbour's compiles on its own: it is listed in
# cmake/UnityApart.cmake. Turned off, every file compiles on its own (as a check that each
# still includes what it uses).
option(ORV_UNITY_BUILD "Compile libraries and tests in batches of source files" ON)
set(ORV_UNITY_BATCH 16)
include(${CMAKE_SOURCE_DIR}/cmake/UnityApart.cmake)
function(orv_unity target)
  if(NOT ORV_UNITY_BUILD)
    return()
  endif()
  # Many files keep their own file-local message number `kMsgId`: inside a batch each
  # file's is given a name of its own, so that the files need not change.
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${ORV_UNITY_BATCH}
    UNITY_BUILD_UNIQUE_ID ORV_UNITY_FILE_ID
    UNITY_BUILD_CODE_BEFORE_INCLUDE
      "#define ORV_UNITY_JOIN2(a, b) a##b\n#define ORV_UNITY_JOIN(a, b) ORV_UNITY_JOIN2(a, b)\n#define kMsgId ORV_UNITY_JOIN(kMsgId_, ORV_UNITY_FILE_ID)"
    UNITY_BUILD_CODE_AFTER_INCLUDE "#undef kMsgId")
  # GCC takes a file included into a batch for a header, and warns of every class of it that
  # uses a type of the file's unnamed namespace (the tests' fixtures, mostly); within a
  # batch that is as harmless as in the file alone.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${source})
    if(source IN_LIST ORV_UNITY_APART)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# One precompiled header for the whole tree, built once and reused by every target, so
# that adding a library or a test costs no extra header compilation.
add_library(orv_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/orv_pch.cpp)
target_link_libraries(orv_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_compile_options(orv_pch PRIVATE ${ORV_WARNINGS})
set_target_properties(orv_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_precompile_headers(orv_pch PRIVATE ${ORV_PCH})

# Test sources are compiled without optimisation: the code under test is in the libraries,
# optimised as the program's, and optimising GoogleTest's macros and the fixtures costs
# more build time than the tests ever win back in running. (The tests' precompiled header
# must be compiled the same way.)
set(ORV_TEST_OPTIMIZE -O0)

# The tests' precompiled header adds GoogleTest to it.
if(ORV_BUILD_TESTS)
  add_library(orv_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/orv_pch.cpp)
  target_link_libraries(orv_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest)
  target_compile_options(orv_test_pch PRIVATE ${ORV_WARNINGS} ${ORV_TEST_OPTIMIZE})
  set_target_properties(orv_test_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(orv_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/orv_test_pch.h)
endif()

# orv_library(<target> SOURCES ... [DEPS ...])
# One shared library per folder; its folder is its public include root (so code includes
# "platform/db/Table.h" style paths from the repository root). Shared, so that each program
# links only its own code, and so that the process-wide state (the table engine's session,
# aliases and locks, the message service, the modal runner, the current user) exists once
# even in the dialogs library that the programs load at run time (dialogs/).
function(orv_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM orv_pch)
  orv_unity(${target})
  # A change inside a library relinks the library only, not every program above it.
  set_target_properties(${target} PROPERTIES LINK_DEPENDS_NO_SHARED ON)
endfunction()

# orv_tests(<target> SOURCES ... [DEPS ...] [OWN_MAIN] [SHARDS n] [OWN_PROCESS suite ...]
#           [UNDER_X test ...])
# A GoogleTest executable; a Qt application object exists for every test (offscreen).
# OWN_MAIN: the sources bring their own main() (to make a special application object).
# The program runs all its tests in one process (starting a process per test costs more
# than most tests), reported by name through GoogleTest's output; SHARDS splits it into n
# processes that run side by side. OWN_PROCESS names the suites that need a process of their
# own (process-wide switches, single-instance, crash and kill tests): each runs apart.
# UNDER_X names the tests (Suite.Name) that need a real X server: they run apart, on a
# virtual one (xvfb-run).
function(orv_tests target)
  if(NOT ORV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "SHARDS" "SOURCES;DEPS;OWN_PROCESS;UNDER_X" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS} ${ORV_TEST_OPTIMIZE})
  if(ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_testsupport GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_testmain GTest::gtest GTest::gmock)
  endif()
  target_precompile_headers(${target} REUSE_FROM orv_test_pch)
  orv_unity(${target})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS_NO_SHARED ON)

  # The settings files are looked up in the user's and the system's configuration folders
  # first: the tests get folders of their own, so that the settings of whoever runs them
  # never reach them.
  set(config_env "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-config/user"
                 "XDG_CONFIG_DIRS=${CMAKE_CURRENT_BINARY_DIR}/test-config/system")
  set(env "QT_QPA_PLATFORM=offscreen;ORV_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR};${config_env}")
  # Without timings of an earlier run, ctest starts the programs with the most test files
  # first, so that a long one does not start last and run alone.
  list(LENGTH ARG_SOURCES cost)
  set(rest "")
  foreach(suite IN LISTS ARG_OWN_PROCESS)
    add_test(NAME ${target}.${suite} COMMAND ${target} --gtest_filter=${suite}.*)
    set_tests_properties(${target}.${suite} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 1200)
    list(APPEND rest "${suite}.*")
  endforeach()
  foreach(test IN LISTS ARG_UNDER_X)
    add_test(NAME ${target}.${test}
             COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${target}> --gtest_filter=${test})
    set_tests_properties(${target}.${test} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;ORV_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR};${config_env}" TIMEOUT 1200
      # Two virtual servers started at once can pick the same display number.
      RESOURCE_LOCK orv_virtual_x_server)
    list(APPEND rest "${test}")
  endforeach()
  set(filter "")
  if(rest)
    list(JOIN rest ":" rest)
    set(filter "--gtest_filter=-${rest}")
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(name ${target})
    set(shard_env "")
    if(ARG_SHARDS GREATER 1)
      set(name ${target}.${i})
      set(shard_env "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endif()
    add_test(NAME ${name} COMMAND ${target} ${filter})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};${shard_env}" TIMEOUT 1200
                         COST ${cost})
  endforeach()
endfunction()
