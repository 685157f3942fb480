# pmvtterm: the windowed VT100 terminal program.
add_executable(pmvtterm ${CMAKE_CURRENT_SOURCE_DIR}/pmvtterm.cpp)
kaltrix_warnings(pmvtterm)
target_link_libraries(pmvtterm PRIVATE corelib termbase emuansi emuvt100 termpm termstat ledctl winlib)
kaltrix_resources(pmvtterm ${CMAKE_CURRENT_BINARY_DIR}/pmvtterm.rc)
