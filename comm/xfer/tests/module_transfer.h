// One transfer between the internal module, loaded by the test host, and an
// lrzsz program on the other end of a pseudo-terminal, with the module's
// settings in a profile of the test's own, and what its status box told.
#pragma once

#include "corelib/profile.h"
#include "module_host.h"
#include "testsupport/temp_dir.h"
#include "xfer/xferstat/status_box.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace xfer_test {

// What the status box told about the files and messages.
class BoxRecord : public StatusObserver {
public:
    void TransferStarted(StatusBox& box) override { started_box = &box; }
    void FileStarted(const char*, const char*, uint32_t) override {}
    void Progress(const TransferProgress& progress) override;
    void FileLine(const char* text, FileOutcome outcome) override;
    void MessageLine(const char* text) override;
    void TransferEnded(int) override { ended = true; }

    struct Line {
        std::string text;
        FileOutcome outcome;
    };
    std::vector<FileOutcome> Outcomes();
    bool SawMessage(const std::string& text);
    std::atomic<StatusBox*> started_box{nullptr};
    std::atomic<bool> ended{false};
    std::atomic<uint32_t> file_size{0}, file_bytes{0};  // of the latest progress
    std::vector<Line> lines;
    std::vector<std::string> messages;

private:
    std::mutex mutex_;
};

class Transfer {
public:
    Transfer();
    void Settings(long resume, long skip, long auto_close = 1);
    // Runs the protocol with the peer; the files are names in src (sent) or
    // expected in dst (received). The line is a pseudo-terminal of its own
    // unless the module's and the peer's descriptors are given.
    int32_t Run(const char* protocol, bool module_sends, bool xmodem, std::vector<std::string> peer,
                const std::vector<std::string>& files, int line_fd = -1, int peer_fd = -1,
                const std::function<void()>& between = {});

    testsupport::TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    std::string profile_path = dir / "comm.ini";
    ProfileFile profile{profile_path.c_str(), 0};
    BoxRecord box;
    bool peer_must_succeed = true;
    std::string download_suffix;   // appended to the download directory
    bool no_download_dir = false;  // the request names none
};

}  // namespace xfer_test
