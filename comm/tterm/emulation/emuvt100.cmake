# emuvt100: the VT100 emulation (VT100Term). emuvtcore holds the VT100
# machinery that the ANSI-BBS emulation shares: write loop, block walk,
# text with the deferred wrap, margins, tabs, modes, character sets and the
# settings-file reader.
add_library(emuvtcore SHARED
  ${CMAKE_CURRENT_LIST_DIR}/vt100_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vt100_settings.cpp)
kaltrix_warnings(emuvtcore)
target_include_directories(emuvtcore PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(emuvtcore PUBLIC corelib termbase emuansi)

add_library(emuvt100 SHARED
  ${CMAKE_CURRENT_LIST_DIR}/vt100_term.cpp)
kaltrix_warnings(emuvt100)
target_include_directories(emuvt100 PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(emuvt100 PUBLIC corelib termbase emuansi keyrun emuvtcore)

kaltrix_test(emuvt100_test_vt100
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_vt100.cpp
  LIBS emuvt100 kaltrix_testsupport
  LABELS hostile)
add_dependencies(emuvt100_test_vt100 keymaps)
kaltrix_test(emuvt100_test_vt100_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_vt100_settings.cpp
  LIBS emuvt100 emuansibbs kaltrix_testsupport)
# The dumped screens of emubench against a real tmux pane.
kaltrix_test(emuvt100_test_vt100_tmux
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_vt100_tmux.cpp
  LIBS kaltrix_testsupport
  TIMEOUT 120
  LABELS hostile)
target_include_directories(emuvt100_test_vt100_tmux PRIVATE ${CMAKE_SOURCE_DIR}/comm)
add_dependencies(emuvt100_test_vt100_tmux emubench)
