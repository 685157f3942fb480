# giomt_bench: Zmodem throughput of the kit against lrzsz, whole programs on
# a pseudo-terminal, a socket pair and a line paced to 115200 bit/s.
add_executable(giomt_bench ${CMAKE_CURRENT_LIST_DIR}/giomt_bench.cpp ${CMAKE_SOURCE_DIR}/giomt/tests/support.cpp)
target_compile_definitions(giomt_bench PRIVATE KALTRIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
target_include_directories(giomt_bench PRIVATE ${CMAKE_SOURCE_DIR}/giomt/tests)
target_link_libraries(giomt_bench PRIVATE giomt util Threads::Threads)
kaltrix_warnings(giomt_bench)
add_dependencies(giomt_bench giomt_cli)
