# relay_bench: kaltrix's relay throughput, line -> data pipe -> terminal, as a
# whole-program run: kaltrix with a program (or a TCP peer) that writes N MB on
# its line, and the bench as the terminal reading them.
add_executable(relay_bench ${CMAKE_CURRENT_SOURCE_DIR}/relay_bench.cpp)
kaltrix_warnings(relay_bench)
target_link_libraries(relay_bench PRIVATE host_comm_run)
