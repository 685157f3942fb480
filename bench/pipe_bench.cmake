# pipe_bench: corelib's named pipes: data-pipe throughput read the way the
# emulations' write loop reads it, and message-pipe transactions per second.
add_executable(pipe_bench ${CMAKE_CURRENT_SOURCE_DIR}/pipe_bench.cpp)
kaltrix_warnings(pipe_bench)
target_link_libraries(pipe_bench PRIVATE corelib kaltrix_testsupport)
