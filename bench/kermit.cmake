# kermit_bench: a CKERMIT upload through kaltrix against C-Kermit's own client,
# both over TCP to a board (socat running kermit -r on a pseudo-terminal).
add_executable(kermit_bench ${CMAKE_CURRENT_LIST_DIR}/kermit_bench.cpp)
kaltrix_warnings(kermit_bench)
target_link_libraries(kermit_bench PRIVATE host_comm_run kaltrix_testsupport)
add_dependencies(kermit_bench kaltrix xferkermit)
