# termvio: the text-mode front end (VIOTerm) and its key object.
add_library(termvio SHARED
  ${CMAKE_CURRENT_LIST_DIR}/vio_term.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_scroll_back.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_status_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_key_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backspace_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_status_box.cpp)
kaltrix_warnings(termvio)
target_include_directories(termvio PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(termvio PUBLIC corelib termbase keyrun vio termmessages)

file(GLOB termvio_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/test_vio*.cpp)
foreach(test_source ${termvio_tests})
  get_filename_component(test_name ${test_source} NAME_WE)
  kaltrix_test(termvio_${test_name} SOURCES ${test_source} LIBS termvio emuansi kaltrix_testsupport TIMEOUT 60)
endforeach()

# An end-to-end test through kaltrix in tmux panes: it needs the host, the
# programs named in DEPENDS and the key files.
function(termvio_e2e_test name source)
  cmake_parse_arguments(E2E "" "TIMEOUT" "LABELS;DEPENDS;LIBS" ${ARGN})
  kaltrix_test(${name}
    SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tests/${source}
    LIBS kaltrix_testsupport ${E2E_LIBS}
    TIMEOUT ${E2E_TIMEOUT}
    LABELS ${E2E_LABELS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(${name} ${E2E_DEPENDS})
endfunction()

# End to end through kaltrix in tmux panes: needs the host, both programs and the key files.
termvio_e2e_test(termvio_e2e_vioterm e2e_vio_term.cpp TIMEOUT 120 LABELS e2e
  DEPENDS kaltrix viovtterm viobbsterm keymaps)

# The screen's size, through kaltrix and both terminals in tmux panes that are resized.
termvio_e2e_test(termvio_e2e_screen_size e2e_screen_size.cpp TIMEOUT 120 LABELS e2e
  DEPENDS kaltrix viovtterm viobbsterm keymaps)

# The keys a user types, through kaltrix and both terminals in tmux panes.
termvio_e2e_test(termvio_e2e_keys e2e_vio_keys.cpp TIMEOUT 120 LABELS e2e
  DEPENDS kaltrix viovtterm viobbsterm keymaps)

# The line's command keys on a serial line (socat's pty pair), through kaltrix in tmux.
termvio_e2e_test(termvio_e2e_line_controls e2e_vio_line_controls.cpp TIMEOUT 120 LABELS e2e
  DEPENDS kaltrix viovtterm keymaps)

# The session record through kaltrix in tmux: captures, asciinema, replay, the hex view.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_session_record
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_session_record.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 180
    LABELS e2e)
  target_include_directories(termvio_e2e_session_record PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_session_record kaltrix viovtterm keymaps)
endif()

# Full-screen programs through both terminals with the TERM kaltrix gives them.
termvio_e2e_test(termvio_e2e_terminfo e2e_terminfo.cpp TIMEOUT 60 LABELS e2e
  DEPENDS kaltrix viovtterm viobbsterm keymaps terminfo)

# Transfers the user starts with the command keys, through kaltrix and lrzsz in tmux panes.
termvio_e2e_test(termvio_e2e_transfer e2e_vio_transfer.cpp TIMEOUT 180 LABELS e2e
  DEPENDS kaltrix viovtterm viobbsterm keymaps xferint
  LIBS corelib giomt)

# Key programs, macro spaces and emulation settings planted in the session's
# current directory, against the user's own, through kaltrix in tmux panes.
termvio_e2e_test(termvio_e2e_settings_places e2e_vio_settings_places.cpp TIMEOUT 120 LABELS e2e hostile
  DEPENDS kaltrix viovtterm keymaps kmapc kmaplink)
