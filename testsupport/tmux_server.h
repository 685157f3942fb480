// A tmux server of a test's own, the real terminal the emulations are held
// against: its socket, configuration and the test's files lie in a private
// directory, and the server is killed and the directory removed at the end.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

class TmuxServer {
public:
    // The directory is /tmp/<prefix>-XXXXXX; `configuration` is the text of
    // the server's configuration file (none when empty).
    explicit TmuxServer(const std::string& prefix, const std::string& configuration = "")
        : directory_(prefix) {
        if (!directory_.Made()) return;
        socket_ = (directory_ / "tmux.sock").string();
        if (!configuration.empty()) {
            configurationFile_ = (directory_ / "tmux.conf").string();
            testsupport::WriteFile(configurationFile_, configuration);
        }
    }
    ~TmuxServer() {
        if (directory_.Made()) Run({"kill-server"}, std::chrono::seconds(5));
    }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    bool Made() const { return directory_.Made(); }
    const std::filesystem::path& Directory() const { return directory_.path(); }
    const std::string& Socket() const { return socket_; }

    // One tmux command to this server (the first one starts it); `capture`
    // off for the command that starts the server, which keeps its output.
    testsupport::ProgramResult Run(std::vector<std::string> args,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10),
                                   bool capture = true) const {
        args.insert(args.begin(), {"tmux", "-S", socket_, "-f", configurationFile_});
        return testsupport::RunProgram(args, {.limit = limit, .captureOutput = capture});
    }

private:
    testsupport::TempDir directory_;
    std::string socket_;
    std::string configurationFile_ = "/dev/null";
};
