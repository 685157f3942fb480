# viothroughput: 10 MB through kaltrix into viovtterm in tmux against tmux alone,
# and the idle CPU of the terminal. Run: cmake --build <dir> --target viothroughput
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  add_custom_target(viothroughput
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/viothroughput.sh ${CMAKE_BINARY_DIR}
    USES_TERMINAL)
  add_dependencies(viothroughput kaltrix viovtterm keymaps)
endif()
