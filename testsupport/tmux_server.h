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
    // The directory is /tmp/<prefix>-XXXXXX; `configuration` is more of the
    // server's configuration. The server stays when its last session ends
    // (exit-empty off): otherwise a test's next new-session may reach a
    // server on its way out and fail.
    explicit TmuxServer(const std::string& prefix, const std::string& configuration = "")
        : directory_(prefix) {
        if (!directory_.Made()) return;
        socket_ = (directory_ / "tmux.sock").string();
        configurationFile_ = (directory_ / "tmux.conf").string();
        testsupport::WriteFile(configurationFile_, "set -s exit-empty off\n" + configuration);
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
    std::string configurationFile_;
};
