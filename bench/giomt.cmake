# giomt_bench: Zmodem and ZedZap of the kit against lrzsz, whole programs on
# a socket pair, a pseudo-terminal, a distant line and a noisy 115200 bit/s one.
add_executable(giomt_bench ${CMAKE_CURRENT_LIST_DIR}/giomt_bench.cpp)
target_link_libraries(giomt_bench PRIVATE giomt kaltrix_testsupport)
kaltrix_warnings(giomt_bench)
add_dependencies(giomt_bench giomt_cli)
