# kaltrix_test(NAME SOURCES src... LIBS lib... [TIMEOUT s] [LABELS l...] [FIRST])
# One GoogleTest program per component test folder; every test is bounded in
# time. CTest names a parameterised case Suite.Test/Name by the name its
# table gives it (testsupport/param_name.h), never by the parameter's bytes.
# FIRST marks a program that holds long cases (peers that wait on a line's
# timeouts): CTest starts its cases before the others', so that a parallel
# run on a fresh build, which has no times of earlier runs to go by, is not
# left waiting for a long case that started last.
# Each label L gathers its test programs in a target L_tests, so a build of
# just those (the sanitizer pass builds hostile_tests) follows the label.
#
# With BUILD_TESTING off (a packager's or a first run's build) the test
# programs are still defined, so the folders that name them need no guards,
# but nothing builds them and CTest knows none.
function(kaltrix_test name)
  cmake_parse_arguments(KT "FIRST" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT BUILD_TESTING)
    add_executable(${name} EXCLUDE_FROM_ALL ${KT_SOURCES})
    target_link_libraries(${name} PRIVATE ${KT_LIBS})
    return()
  endif()
  if(NOT KT_TIMEOUT)
    set(KT_TIMEOUT 120)
  endif()
  set(cost 0)
  if(KT_FIRST)
    set(cost 1000)
  endif()
  # testsupport/test_places.cpp gives every test program settings and state
  # places of the tests' own.
  add_executable(${name} ${KT_SOURCES} ${CMAKE_SOURCE_DIR}/testsupport/test_places.cpp)
  kaltrix_warnings(${name})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KALTRIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KALTRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KALTRIX_TEST_PLACES="${CMAKE_BINARY_DIR}/test-tmp")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${KT_TIMEOUT} COST ${cost} LABELS "${KT_LABELS}")
  foreach(label ${KT_LABELS})
    if(NOT TARGET ${label}_tests)
      add_custom_target(${label}_tests)
    endif()
    add_dependencies(${label}_tests ${name})
  endforeach()
endfunction()

# A folder that serves the tests alone (helpers, fixtures, test programs):
# part of the build only with BUILD_TESTING.
macro(kaltrix_tests_subdirectory folder)
  if(BUILD_TESTING)
    add_subdirectory(${folder})
  else()
    add_subdirectory(${folder} EXCLUDE_FROM_ALL)
  endif()
endmacro()
