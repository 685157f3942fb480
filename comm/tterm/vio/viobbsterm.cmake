# viobbsterm: the text-mode ANSI-BBS terminal program.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../emulation/ansibbs_term.h)
  add_executable(viobbsterm ${CMAKE_CURRENT_LIST_DIR}/viobbsterm.cpp)
  kaltrix_warnings(viobbsterm)
  target_link_libraries(viobbsterm PRIVATE corelib termbase emuansi emuansibbs termvio)
endif()
