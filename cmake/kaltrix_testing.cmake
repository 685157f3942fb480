# kaltrix_test(NAME SOURCES src... LIBS lib... [TIMEOUT s] [LABELS l...])
# One GoogleTest program per component test folder; every test is bounded in
# time. CTest names a parameterised case Suite.Test/Name by the name its
# table gives it (testsupport/param_name.h), never by the parameter's bytes.
# Each label L gathers its test programs in a target L_tests, so a build of
# just those (the sanitizer pass builds hostile_tests) follows the label.
#
# With BUILD_TESTING off (a packager's or a first run's build) the test
# programs are still defined, so the folders that name them need no guards,
# but nothing builds them and CTest knows none.
function(kaltrix_test name)
  cmake_parse_arguments(KT "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT BUILD_TESTING)
    add_executable(${name} EXCLUDE_FROM_ALL ${KT_SOURCES})
    target_link_libraries(${name} PRIVATE ${KT_LIBS})
    return()
  endif()
  if(NOT KT_TIMEOUT)
    set(KT_TIMEOUT 120)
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
    PROPERTIES TIMEOUT ${KT_TIMEOUT} LABELS "${KT_LABELS}")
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
