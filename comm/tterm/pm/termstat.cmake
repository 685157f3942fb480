# termstat: the terminal window's status bar, in both variants.
add_library(termstat SHARED
  ${CMAKE_CURRENT_SOURCE_DIR}/status_bar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pmbbsterm_stat_bar.cpp)
kaltrix_warnings(termstat)
target_include_directories(termstat PUBLIC ${CMAKE_SOURCE_DIR}/comm ${CMAKE_SOURCE_DIR})
target_link_libraries(termstat PUBLIC corelib winlib)

kaltrix_test(termstat_test_status_bar SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/status_bar_test.cpp
  LIBS termstat ledctl winlib_testing TIMEOUT 60)
kaltrix_resources(termstat_test_status_bar tests/resources/status_bar_test.rc)
