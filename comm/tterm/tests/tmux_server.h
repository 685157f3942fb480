// A tmux server of a test's own, the real terminal the emulations are held
// against: its socket, configuration and the test's files lie in a private
// directory, and the server is killed and the directory removed at the end.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tterm/tests/run_program.h"

class TmuxServer {
public:
    // The directory is /tmp/<prefix>-XXXXXX; `configuration` is the text of
    // the server's configuration file (none when empty).
    explicit TmuxServer(const std::string& prefix, const std::string& configuration = "") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        directory_ = pattern;
        socket_ = (directory_ / "tmux.sock").string();
        if (!configuration.empty()) {
            configurationFile_ = (directory_ / "tmux.conf").string();
            std::ofstream(configurationFile_) << configuration;
        }
    }
    ~TmuxServer() {
        if (directory_.empty()) return;
        Run({"kill-server"}, std::chrono::seconds(5));
        std::filesystem::remove_all(directory_);
    }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    bool Made() const { return !directory_.empty(); }
    const std::filesystem::path& Directory() const { return directory_; }
    const std::string& Socket() const { return socket_; }

    // One tmux command to this server (the first one starts it).
    ProgramResult Run(std::vector<std::string> args,
                      std::chrono::milliseconds limit = std::chrono::seconds(10), bool capture = true) const {
        args.insert(args.begin(), {"tmux", "-S", socket_, "-f", configurationFile_});
        return RunProgram(args, limit, capture);
    }

private:
    std::filesystem::path directory_;
    std::string socket_;
    std::string configurationFile_ = "/dev/null";
};
