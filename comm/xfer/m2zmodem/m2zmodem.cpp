// m2zmodem: runs the lrzsz program that matches its command line on the line
// it is handed as a descriptor, in the directory it is started in, and ends
// with that program's exit status. The program is looked for beside m2zmodem,
// then on PATH, never in the current directory. rz runs behind a relay that
// keeps its last words out of the far end's shell, and on a pseudo-terminal
// every program does, so that its last words are not flushed away
// (program_relay.h).
#include "xfer/external/program_search.h"
#include "xfer/m2zmodem/lrzsz_command.h"
#include "xfer/m2zmodem/program_relay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    std::string error;
    const auto command = m2zmodem::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!command) {
        std::fprintf(stderr, "m2zmodem: %s\n", error.c_str());
        return 2;
    }
    std::vector<char*> program_argv;
    for (const std::string& word : command->argv) program_argv.push_back(const_cast<char*>(word.c_str()));
    program_argv.push_back(nullptr);
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const std::string program = xfer_external::FindProgram(command->argv.front(), self.parent_path());
    if (program.empty()) {
        std::fprintf(stderr, "m2zmodem: %s is found neither beside m2zmodem nor on PATH\n",
                     command->argv.front().c_str());
        return 127;
    }
    const std::string& name = command->argv.front();
    if (name == "rz") {
        m2zmodem::ZfinWatch end;
        return m2zmodem::RunBehindRelay(program, program_argv.data(), command->port, end);
    }
    if (m2zmodem::SideOf(command->port) != m2zmodem::PseudoTerminalSide::None) {
        m2zmodem::OverAndOutWatch zmodemEnd;
        m2zmodem::SessionEnd noWatch;
        return m2zmodem::RunBehindRelay(program, program_argv.data(), command->port,
                                        name == "sz" ? static_cast<m2zmodem::SessionEnd&>(zmodemEnd) : noWatch);
    }
    if (dup2(command->port, STDIN_FILENO) < 0 || dup2(command->port, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "m2zmodem: line %d cannot be used: %s\n", command->port, std::strerror(errno));
        return 2;
    }
    if (command->port > STDERR_FILENO) close(command->port);
    execv(program.c_str(), program_argv.data());
    std::fprintf(stderr, "m2zmodem: %s cannot be started: %s\n", program_argv[0], std::strerror(errno));
    return 127;
}
