#include "xfer/external/program_output.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace xfer_external {

namespace {

// Once the program has ended, reading stops after this long without output.
constexpr int kQuietAfterTheEndMs = 100;

void WriteAll(int fd, const char* data, std::size_t length) {
    while (fd >= 0 && length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full or closed log costs the log, not the transfer
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::unique_ptr<ProgramOutput> ProgramOutput::Open(int destination, ProgressReader& progress) {
    int ours = -1, programEnd = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&ours, &programEnd, nullptr, nullptr, &size) != 0) return nullptr;
    fcntl(ours, F_SETFD, FD_CLOEXEC);
    fcntl(programEnd, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<ProgramOutput>(new ProgramOutput(ours, programEnd, destination, progress));
}

ProgramOutput::ProgramOutput(int ours, int programEnd, int destination, ProgressReader& progress)
    : ours_(ours), programEnd_(programEnd), destination_(destination), progress_(progress) {
    thread_ = std::thread([this] { Read(); });
}

ProgramOutput::~ProgramOutput() {
    ProgramStarted();
    Finish();
    close(ours_);
    if (destination_ >= 0) close(destination_);
}

void ProgramOutput::ProgramStarted() {
    if (programEnd_ >= 0) close(programEnd_);
    programEnd_ = -1;
}

void ProgramOutput::Finish() {
    ended_ = true;
    if (thread_.joinable()) thread_.join();
}

void ProgramOutput::Read() {
    char buffer[16384];
    for (;;) {
        pollfd p{ours_, POLLIN, 0};
        const int ready = poll(&p, 1, kQuietAfterTheEndMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (ended_) return;
            continue;
        }
        const ssize_t n = read(ours_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A pseudo-terminal whose other side has closed says EIO.
        if (n <= 0) return;
        WriteAll(destination_, buffer, static_cast<std::size_t>(n));
        progress_.Take(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace xfer_external
