# pmthroughput: 10 MB through kaltrix into pmvtterm on Xvfb against the same into
# viovtterm in tmux and straight into xterm on Xvfb, and the idle CPU of the window.
# Run: cmake --build <dir> --target pmthroughput
if(TARGET pmvtterm OR EXISTS ${CMAKE_SOURCE_DIR}/comm/tterm/pm/pmvtterm.cpp)
  add_custom_target(pmthroughput
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pmthroughput.sh ${CMAKE_BINARY_DIR}
    USES_TERMINAL)
  add_dependencies(pmthroughput kaltrix pmvtterm viovtterm keymaps)
endif()
