# kaltrix_test(NAME SOURCES src... LIBS lib... [TIMEOUT s] [LABELS l...])
# One GoogleTest program per component test folder; every test is bounded in
# time. CTest names a parameterised case Suite.Test/Name by the name its
# table gives it (testsupport/param_name.h), never by the parameter's bytes.
# Each label L gathers its test programs in a target L_tests, so a build of
# just those (the sanitizer pass builds hostile_tests) follows the label.
function(kaltrix_test name)
  cmake_parse_arguments(KT "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT KT_TIMEOUT)
    set(KT_TIMEOUT 120)
  endif()
  add_executable(${name} ${KT_SOURCES})
  kaltrix_warnings(${name})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KALTRIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KALTRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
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
