/*
 * Connects a script to the console, with Say on stdout, Trace on stderr and Pull on stdin.
 */
#include <cstdio>
#include <iostream>

#include "host/script_io.h"

namespace host {

void ConsoleScriptIo::Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Without the flush, a line could sit in the buffer when stdout is a pipe.
    std::fflush(stdout);
}

void ConsoleScriptIo::Trace(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

std::optional<std::string> ConsoleScriptIo::Pull() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace host
