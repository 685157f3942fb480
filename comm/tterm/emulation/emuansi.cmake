# emuansi: the DEC/ECMA-48 parser under every emulation and the ANSI
# escape-sequence engine over it (ANSUBTerm).
add_library(emuansi SHARED
  ${CMAKE_CURRENT_LIST_DIR}/ecma48_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansub_term.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extended_colour.cpp)
kaltrix_warnings(emuansi)
target_include_directories(emuansi PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(emuansi PUBLIC corelib termbase)

kaltrix_test(emuansi_test_ecma48_parser
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ecma48_parser.cpp
  LIBS emuansi
  LABELS hostile)
kaltrix_test(emuansi_test_ansubterm
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ansub_term.cpp
  LIBS emuansi
  LABELS hostile)
kaltrix_test(emuansi_test_ansubterm_pipe
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ansub_term_pipe.cpp
  LIBS emuansi kaltrix_testsupport
  TIMEOUT 60)
