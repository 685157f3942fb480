# kaltrix_test(NAME src... LIBS lib... [TIMEOUT s] [LABELS l...])
# One GoogleTest program per component test folder; every test is bounded in time.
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
    PROPERTIES TIMEOUT ${KT_TIMEOUT} LABELS "${KT_LABELS}")
endfunction()
