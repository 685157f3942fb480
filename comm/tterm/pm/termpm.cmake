# termpm: the terminal window (PMTerm) over winlib and Qt.
add_library(termpm SHARED
  ${CMAKE_CURRENT_SOURCE_DIR}/block_glyphs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cell_view.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/display_frame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/error_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/keystroke.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mouse_report.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_client_window.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_data_pipe.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/phonebook_dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/phonebook_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_input.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_line.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_messages.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_options.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_phonebook.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_settings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_term.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_transfer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_capture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol_list_dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/serial_settings_dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/template_dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text_selection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_title.cpp)
kaltrix_warnings(termpm)
target_include_directories(termpm PUBLIC ${CMAKE_SOURCE_DIR}/comm ${CMAKE_SOURCE_DIR})
target_link_libraries(termpm PUBLIC corelib termbase keyrun termmessages winlib termstat Qt6::Widgets PRIVATE vio)

# The programs' resources: one source each, made from the parts they share.
set(PM_RESOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/pm_common.rc ${CMAKE_CURRENT_SOURCE_DIR}/pmbbsterm_menus.rc)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/pm_common.rc pm_common_rc)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/pmbbsterm_menus.rc pmbbsterm_menus_rc)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/pmvtterm.rc CONTENT "${pm_common_rc}" @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/pmbbsterm.rc CONTENT "${pm_common_rc}${pmbbsterm_menus_rc}" @ONLY)

file(GLOB termpm_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
foreach(test_source ${termpm_tests})
  get_filename_component(test_name ${test_source} NAME_WE)
  kaltrix_test(termpm_${test_name} SOURCES ${test_source} LIBS termpm emuansi emuvt100 emuansibbs vio winlib_testing kaltrix_testsupport Qt6::Test TIMEOUT 60)
  kaltrix_resources(termpm_${test_name} ${CMAKE_CURRENT_BINARY_DIR}/pmbbsterm.rc)
endforeach()

# End to end through kaltrix on a virtual X display: needs the host, both
# programs and the key files.
kaltrix_test(termpm_e2e_pm_term
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_pm_term.cpp
  LIBS kaltrix_testsupport Qt6::Gui
  TIMEOUT 120
  LABELS e2e)
add_dependencies(termpm_e2e_pm_term kaltrix pmvtterm pmbbsterm keymaps)

kaltrix_test(termpm_e2e_pm_desktop
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_pm_desktop.cpp
  LIBS kaltrix_testsupport corelib Qt6::Gui
  TIMEOUT 240
  LABELS e2e)
add_dependencies(termpm_e2e_pm_desktop kaltrix pmvtterm keymaps xferint termpm_paced_line)

# The Line menu and the dialing directory from the window, end to end: a
# serial cable of socat's, TCP boards of the test's, tesseract reading the
# status bar and the dialog.
kaltrix_test(termpm_e2e_pm_line
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_pm_line.cpp
  LIBS kaltrix_testsupport Qt6::Gui
  TIMEOUT 180
  LABELS e2e
  FIRST)
add_dependencies(termpm_e2e_pm_line kaltrix pmvtterm keymaps)

# Transfers from the window end to end: the protocol modules, lrzsz on the
# line, and a line that paces the sender so the status window can be seen.
add_executable(termpm_paced_line ${CMAKE_CURRENT_SOURCE_DIR}/tests/paced_line.cpp)
if(NOT BUILD_TESTING)
  set_target_properties(termpm_paced_line PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
kaltrix_warnings(termpm_paced_line)
target_link_libraries(termpm_paced_line PRIVATE kaltrix_testsupport)
kaltrix_test(termpm_e2e_pm_transfer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_pm_transfer.cpp
  LIBS kaltrix_testsupport corelib Qt6::Gui
  TIMEOUT 180
  LABELS e2e)
add_dependencies(termpm_e2e_pm_transfer kaltrix pmvtterm keymaps xferint termpm_paced_line)
