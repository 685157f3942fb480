/*
 * Starts calls as detached copies of this program and gathers their news through one shared pipe.
 * The first Start makes the pipe, and each child gets its write end as output; Read drains it,
 * keeps a partial record in pending_ and reaps ended children. This side holds the write end open
 * too, so the pipe does not reach end of file when the last call ends.
 */
#include "host/dialing/directory_calls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "host/dialing/entry_call.h"

namespace host {

namespace {

// What a call tells is a few short records; a call that writes without end
// is cut off here.
constexpr std::size_t LongestPending = 64 << 10;

}  // namespace

DirectoryCalls::DirectoryCalls(std::string iniFile) : iniFile_(std::move(iniFile)) {}

DirectoryCalls::~DirectoryCalls() {
    for (ChildProcess& call : running_)
        if (!call.Reap()) call.Release();
    if (read_ >= 0) close(read_);
    if (write_ >= 0) close(write_);
}

std::string DirectoryCalls::Start(const std::string& name) {
    if (read_ < 0) {
        int ends[2];
        // Nonblocking lets Read stop when the pipe is empty, and close-on-exec keeps both ends
        // from leaking into other programs.
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return std::string("cannot make a pipe: ") + std::strerror(errno);
        read_ = ends[0];
        write_ = ends[1];
        // The calls' writes block rather than fail while this side is busy.
        fcntl(write_, F_SETFL, fcntl(write_, F_GETFL) & ~O_NONBLOCK);
    }
    ChildProcess::Setup setup;
    setup.argv = {OwnExecutable()};
    if (!iniFile_.empty()) setup.argv.insert(setup.argv.end(), {"--ini", iniFile_});
    setup.argv.insert(setup.argv.end(), {"--phonebook-call", name});
    setup.detached = true;
    setup.output = write_;
    ChildProcess& call = running_.emplace_back();
    if (int rc = call.Spawn(setup); rc != 0) {
        // A child that never started must not stay in the list that Read reaps.
        running_.pop_back();
        return "cannot start " + setup.argv[0] + ": " + std::strerror(rc);
    }
    return "";
}

std::vector<DirectoryCalls::News> DirectoryCalls::Read() {
    std::vector<News> news;
    char buffer[4096];
    for (ssize_t n; read_ >= 0 && (n = read(read_, buffer, sizeof buffer)) > 0;)
        pending_.append(buffer, static_cast<std::size_t>(n));
    // If "A\0connected\nB\0fai" has arrived, A gives one item and "B\0fai" waits for the next
    // Read.
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        const std::string record = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        const std::size_t split = record.find('\0');
        if (split == std::string::npos) continue;
        News item{record.substr(0, split), false, record.substr(split + 1)};
        item.connected = item.text == "connected";
        news.push_back(std::move(item));
    }
    if (pending_.size() > LongestPending) pending_.clear();
    running_.remove_if([](ChildProcess& call) { return call.Reap(); });
    return news;
}

}  // namespace host
