/*
 * Runs one transfer between a module loaded into the test and a peer program started as a child,
 * and records what the module reports on the way. Settings writes into the profile that Run hands
 * to the module's Init, so it belongs before Run. Run wires both ends to a line, starts the peer
 * in the directory opposite the module's, drives the module to its end and then collects the peer.
 * BoxRecord guards its lists with a mutex.
 */
#include "module_transfer.h"

#include "offscreen_app.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace testsupport;

namespace xfer_test {

namespace {
constexpr int kTransferLimitMs = 120000;
}

void BoxRecord::Progress(const TransferProgress& progress) {
    file_size = progress.file_size;
    file_bytes = progress.file_bytes;
}

void BoxRecord::FileLine(const char* text, FileOutcome outcome) {
    std::lock_guard lock(mutex_);
    lines.push_back({text, outcome});
}

void BoxRecord::MessageLine(const char* text) {
    std::lock_guard lock(mutex_);
    messages.push_back(text);
}

std::vector<FileOutcome> BoxRecord::Outcomes() {
    std::lock_guard lock(mutex_);
    std::vector<FileOutcome> outcomes;
    for (const Line& line : lines) outcomes.push_back(line.outcome);
    return outcomes;
}

bool BoxRecord::SawMessage(const std::string& text) {
    std::lock_guard lock(mutex_);
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

Transfer::Transfer() {
    winlib::testing::TestApplication();
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
}

void Transfer::Settings(long resume, long skip, long auto_close) {
    profile.WriteInt("Internal Protocols", "ZMRes", resume);
    profile.WriteInt("Internal Protocols", "SkipDup", skip);
    profile.WriteInt("Internal Protocols", "Auto Close", auto_close);
}

int32_t Transfer::Run(const char* protocol, bool module_sends, bool xmodem, std::vector<std::string> peer,
                      const std::vector<std::string>& files, int line_fd, int peer_fd,
                      const std::function<void()>& between) {
    ModuleHost host(ModulePath("xferint.so"));
    // Refusal is settled before the peer starts, so this early return leaves no child to wait for.
    if (!host.Loaded() || host.Init(profile.handle) != 0) return ModuleHost::kRefused;
    // Xmodem carries no file name, so its peer is told the name even when it receives; a receiving
    // Zmodem or Ymodem peer learns the names from the line.
    if (!module_sends || xmodem) peer.insert(peer.end(), files.begin(), files.end());
    PtyPair pty;
    Child child(peer,
                {module_sends ? dst : src, dir / "peer.log", peer_fd >= 0 ? peer_fd : pty.slave(), -1, 0});
    // The child has its own copy by now; one kept open here would hide the peer's hangup from the
    // master.
    pty.CloseSlave();
    ModuleHost::Request request{.protocol = protocol, .port = line_fd >= 0 ? line_fd : pty.master()};
    // The request keeps only a pointer into this string, so it has to outlive host.Run.
    std::string download = dst + download_suffix;
    if (module_sends)
        for (const std::string& f : files) request.files.push_back(src + "/" + f);
    else if (xmodem)
        request.files.push_back(dst + "/" + files[0]);
    else if (!no_download_dir)
        request.download_dir = download.c_str();
    int32_t result = host.Run(request, kTransferLimitMs, &box, between);
    int status = -1;
    EXPECT_TRUE(child.Wait(30000, status)) << "the peer did not end";
    if (peer_must_succeed) {
        EXPECT_EQ(status, 0) << ReadFile(dir / "peer.log");
    }
    return result;
}

}  // namespace xfer_test
