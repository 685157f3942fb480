# session_download_bench: a Zmodem download inside a session (sz on the line,
# kaltrix, xferint) against the same sz -> rz without the suite, as a ratio.
add_executable(session_download_bench ${CMAKE_CURRENT_LIST_DIR}/session_download_bench.cpp)
kaltrix_warnings(session_download_bench)
target_link_libraries(session_download_bench PRIVATE host_comm_run kaltrix_testsupport)
add_dependencies(session_download_bench kaltrix xferint)
