# giomt_bench: Zmodem throughput of the kit against lrzsz, whole programs on
# a pseudo-terminal, a socket pair and a line paced to 115200 bit/s.
add_executable(giomt_bench ${CMAKE_CURRENT_LIST_DIR}/giomt_bench.cpp)
target_link_libraries(giomt_bench PRIVATE giomt kaltrix_testsupport)
kaltrix_warnings(giomt_bench)
add_dependencies(giomt_bench giomt_cli)
