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
#include "testsupport/wait_for.h"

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
    // A plain name after -t is that session, exactly.
    testsupport::ProgramResult Run(std::vector<std::string> args,
                                   std::chrono::milliseconds limit = testsupport::kHangBound,
                                   bool capture = true) const {
        for (std::size_t i = 1; i < args.size(); ++i)
            if (args[i - 1] == "-t") args[i] = ExactTarget(args[i]);
        args.insert(args.begin(), {"tmux", "-S", socket_, "-f", configurationFile_});
        return testsupport::RunProgram(args, {.limit = limit, .captureOutput = capture});
    }

private:
    // tmux looks for a plain name as the start of a window's name in the
    // newest session before it looks for a session of that name, and a window
    // is named "tmux" while its program starts: keys for session "t" went to
    // the window of another test session started just before. "=name:" is
    // the session of exactly that name (and its current window and pane).
    static std::string ExactTarget(const std::string& target) {
        if (target.empty() || target.find_first_of("=:.%@$") != std::string::npos) return target;
        return "=" + target + ":";
    }

    testsupport::TempDir directory_;
    std::string socket_;
    std::string configurationFile_;
};
