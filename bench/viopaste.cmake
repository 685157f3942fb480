# viopaste: a 4 MB paste through kaltrix into viovtterm in tmux, as keys and
# bracketed, against tmux alone. Run: cmake --build <dir> --target viopaste
if(TARGET kaltrix OR EXISTS ${CMAKE_SOURCE_DIR}/comm/host/CMakeLists.txt)
  add_custom_target(viopaste
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/viopaste.sh ${CMAKE_BINARY_DIR}
    USES_TERMINAL)
  add_dependencies(viopaste kaltrix viovtterm keymaps)
endif()
