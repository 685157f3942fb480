# viovtterm: the text-mode VT100 terminal program.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../emulation/vt100_term.h)
  add_executable(viovtterm ${CMAKE_CURRENT_LIST_DIR}/viovtterm.cpp)
  kaltrix_warnings(viovtterm)
  target_link_libraries(viovtterm PRIVATE corelib termbase emuansi emuvt100 termvio)
endif()
