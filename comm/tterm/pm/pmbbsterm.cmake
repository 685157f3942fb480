# pmbbsterm: the windowed ANSI-BBS terminal program.
add_executable(pmbbsterm ${CMAKE_CURRENT_SOURCE_DIR}/pmbbsterm.cpp)
kaltrix_warnings(pmbbsterm)
target_link_libraries(pmbbsterm PRIVATE corelib termbase emuansi emuansibbs termpm termstat ledctl winlib)
kaltrix_resources(pmbbsterm ${CMAKE_CURRENT_BINARY_DIR}/pmbbsterm.rc)
