# capture_bench: the relay's throughput with and without a capture of each
# format, as whole-program runs of kaltrix with the bench as its terminal.
add_executable(capture_bench ${CMAKE_CURRENT_SOURCE_DIR}/capture_bench.cpp)
kaltrix_warnings(capture_bench)
target_link_libraries(capture_bench PRIVATE host_comm_run)
