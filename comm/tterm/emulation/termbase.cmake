# termbase: the screen model (ScreenModel), the terminal over it (Terminal) and the terminal's key object.
add_library(termbase SHARED
  ${CMAKE_CURRENT_LIST_DIR}/screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/term_key_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/macro_key_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/host_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/protocol_offer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/phonebook_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/line_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host_link/online_clock.cpp)
kaltrix_warnings(termbase)
target_include_directories(termbase PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(termbase PUBLIC corelib keyrun termmessages charset)

kaltrix_test(termbase_test_terminal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_terminal.cpp
  LIBS termbase)
kaltrix_test(termbase_test_terminal_pipe
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_terminal_pipe.cpp
  LIBS termbase kaltrix_testsupport
  TIMEOUT 60)
kaltrix_test(termbase_test_protocol_offer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../host_link/tests/test_protocol_offer.cpp
  LIBS termbase)
kaltrix_test(termbase_test_phonebook_list
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../host_link/tests/test_phonebook_list.cpp
  LIBS termbase)
kaltrix_test(termbase_test_online_clock
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../host_link/tests/test_online_clock.cpp
  LIBS termbase)
