# relay_bench: comm's relay throughput, line -> data pipe -> terminal, as a
# whole-program run: comm with a program (or a TCP peer) that writes N MB on
# its line, and the bench as the terminal reading them.
add_executable(relay_bench ${CMAKE_CURRENT_SOURCE_DIR}/relay_bench.cpp ${CMAKE_SOURCE_DIR}/comm/host/tests/comm_run.cpp)
kaltrix_warnings(relay_bench)
target_include_directories(relay_bench PRIVATE ${CMAKE_SOURCE_DIR}/comm/host/tests)
target_compile_definitions(relay_bench PRIVATE KALTRIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
target_link_libraries(relay_bench PRIVATE commhost)
add_dependencies(relay_bench comm host_line_peer host_fake_term)
