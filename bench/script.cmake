# script_bench: a REXX script under kaltrix --term none sends 1 MiB in lines and
# waits for each line's echo from a far end that sends back what it reads.
add_executable(script_bench ${CMAKE_CURRENT_SOURCE_DIR}/script_bench.cpp)
kaltrix_warnings(script_bench)
target_link_libraries(script_bench PRIVATE host_script_run)
