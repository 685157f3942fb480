# session_costs: a text-mode session against tmux, screen and picocom where
# installed (throughput into a tmux pane and a bare pty reader, start and
# end, the end after the program, the first byte on an idle line, idle memory
# over 20 sessions, processor time at 100 KB/s), medians of five.
# Run: cmake --build <dir> --target session_costs
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  add_custom_target(session_costs
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/session_costs.py ${CMAKE_BINARY_DIR}
    USES_TERMINAL)
  add_dependencies(session_costs kaltrix viovtterm keymaps)
endif()
