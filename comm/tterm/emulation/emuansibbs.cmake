# emuansibbs: the ANSI-BBS emulation (ASNIbbsTerm), over the VT100 machinery
# of emuvtcore (defined with emuvt100).
add_library(emuansibbs SHARED
  ${CMAKE_CURRENT_LIST_DIR}/ansibbs_term.cpp)
kaltrix_warnings(emuansibbs)
target_include_directories(emuansibbs PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(emuansibbs PUBLIC corelib termbase emuansi emuvtcore)

kaltrix_test(emuansibbs_test_ansibbs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ansibbs.cpp
  LIBS emuansibbs kaltrix_testsupport
  LABELS hostile)
