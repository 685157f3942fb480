# termvio: the text-mode front end (VIOTerm) and its key object.
add_library(termvio SHARED
  ${CMAKE_CURRENT_LIST_DIR}/vio_term.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_scroll_back.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_key_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backspace_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vio_dialogs.cpp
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

# End to end through kaltrix in tmux panes: needs the host, both programs and the key files.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_vioterm
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_vio_term.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 120
    LABELS e2e)
  target_include_directories(termvio_e2e_vioterm PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_vioterm kaltrix viovtterm viobbsterm keymaps)
endif()

# The screen's size, through kaltrix and both terminals in tmux panes that are resized.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_screen_size
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_screen_size.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 120
    LABELS e2e)
  target_include_directories(termvio_e2e_screen_size PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_screen_size kaltrix viovtterm viobbsterm keymaps)
endif()

# The keys a user types, through kaltrix and both terminals in tmux panes.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_keys
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_vio_keys.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 120
    LABELS e2e)
  target_include_directories(termvio_e2e_keys PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_keys kaltrix viovtterm viobbsterm keymaps)
endif()

# The line's command keys on a serial line (socat's pty pair), through kaltrix in tmux.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_line_controls
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_vio_line_controls.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 120
    LABELS e2e)
  target_include_directories(termvio_e2e_line_controls PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_line_controls kaltrix viovtterm keymaps)
endif()

# Full-screen programs through both terminals with the TERM kaltrix gives them.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_terminfo
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_terminfo.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 60
    LABELS e2e)
  target_include_directories(termvio_e2e_terminfo PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_terminfo kaltrix viovtterm viobbsterm keymaps terminfo)
endif()

# Transfers the user starts with the command keys, through kaltrix and lrzsz in tmux panes.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_transfer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_vio_transfer.cpp
    LIBS kaltrix_testsupport corelib giomt
    TIMEOUT 180
    LABELS e2e)
  target_include_directories(termvio_e2e_transfer PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_transfer kaltrix viovtterm viobbsterm keymaps xferint)
endif()

# Key programs, macro spaces and emulation settings planted in the session's
# current directory, against the user's own, through kaltrix in tmux panes.
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  kaltrix_test(termvio_e2e_settings_places
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/e2e_vio_settings_places.cpp
    LIBS kaltrix_testsupport
    TIMEOUT 120
    LABELS e2e hostile)
  target_include_directories(termvio_e2e_settings_places PRIVATE ${CMAKE_SOURCE_DIR}/comm)
  add_dependencies(termvio_e2e_settings_places kaltrix viovtterm keymaps kmapc kmaplink)
endif()
