# ledctl: the LED button control and its lamp bitmaps.
add_library(ledctl SHARED ${CMAKE_CURRENT_SOURCE_DIR}/led_button.cpp)
kaltrix_warnings(ledctl)
target_include_directories(ledctl PUBLIC ${CMAKE_SOURCE_DIR}/comm ${CMAKE_SOURCE_DIR})
target_link_libraries(ledctl PUBLIC corelib winlib)
kaltrix_resources(ledctl ledctl.rc)

kaltrix_test(ledctl_test_led_button SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/led_button_test.cpp
  LIBS ledctl winlib_testing TIMEOUT 60)
