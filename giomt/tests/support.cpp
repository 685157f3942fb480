/*
 * Gives transfer tests their surroundings: scratch files, raw pseudo-terminals, peer processes, a
 * damaging and pacing relay, and a recorder of callbacks. A test opens a PtyPair, hands one end to
 * a Child, and closes its own copy so that a hang-up can be seen. A NoisyRelay may sit between two
 * pairs, moving bytes on its own thread until it is destroyed, so the descriptors it borrows must
 * outlive it. Destructors do the cleaning up, which also covers a test that returns early.
 */
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace giomt_test {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Bin(const std::string& program) { return std::string(KALTRIX_BIN_DIR) + "/" + program; }

TempDir::TempDir() {
    // mkdtemp writes the chosen name into this array, so it must be writable.
    char pattern[] = "/tmp/giomt-test-XXXXXX";
    char* made = mkdtemp(pattern);
    path_ = made ? made : "";
}

TempDir::~TempDir() {
    // An empty path means that no directory was made, so there is nothing to remove.
    if (!path_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

// The same size and seed give the same bytes again, so a test can name its data by seed.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    return data;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    std::vector<uint8_t> data = ReadFile(path);
    return std::string(data.begin(), data.end());
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

PtyPair::PtyPair() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    for (int fd : {master_, slave_}) {
        termios mode{};
        tcgetattr(fd, &mode);
        // Raw mode turns off echo, line editing and character translation, which would alter
        // binary data.
        cfmakeraw(&mode);
        tcsetattr(fd, TCSANOW, &mode);
        // Children get an end only through the dup2 calls in Child, whose copies lose
        // close-on-exec.
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

PtyPair::~PtyPair() {
    CloseSlave();
    CloseMaster();
}

void PtyPair::CloseSlave() {
    if (slave_ >= 0) close(slave_);
    // Resetting to -1 makes a second close harmless, so the destructor can follow an explicit
    // call.
    slave_ = -1;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

// The pointers in args refer to argv's strings, which live until the constructor returns; the
// forked child has its own copy of them.
Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        if (options.lineFd >= 0) {
            dup2(options.lineFd, 0);
            dup2(options.lineFd, 1);
        }
        if (options.passFd == 3)
            fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
        else if (options.passFd >= 0)
            dup2(options.passFd, 3);
        // Opened before chdir, so a relative log path is resolved against the parent's directory.
        // The copy on descriptor 2 survives the close_range below.
        int log =
            open(options.log.empty() ? "/dev/null" : options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, 2);
        // Nothing else of the test may keep a line open in the peer.
        syscall(SYS_close_range, options.passFd >= 0 ? 4 : 3, ~0U, 0);
        // _exit leaves the parent's copied stdio buffers and exit handlers alone. A status of 126
        // means the directory could not be entered, 127 that the program could not be started.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        if (options.fileSizeLimit) {
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // An ignored signal stays ignored across exec, so the default is restored for the peer.
        signal(SIGPIPE, SIG_DFL);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid_ > 0) {
        setpgid(pid_, pid_);
        // A pidfd becomes readable when the process ends, which lets Wait use poll with a timeout.
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
}

Child::~Child() {
    if (pid_ > 0 && !reaped_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pid_ > 0) kill(-pid_, SIGKILL);  // anything the program left in its group
    if (pidfd_ >= 0) close(pidfd_);
}

// The first successful call reaps the process and keeps its status and CPU time; later calls
// return the kept status at once. On a timeout the program goes on running and status is left
// untouched. A program killed by signal 9 gives 128 + 9 = 137.
bool Child::Wait(int timeoutMs, int& status) {
    if (pid_ <= 0) return false;
    if (!reaped_) {
        pollfd p{pidfd_, POLLIN, 0};
        if (pidfd_ >= 0 && poll(&p, 1, timeoutMs) <= 0) return false;
        int raw = 0;
        rusage usage{};
        if (wait4(pid_, &raw, 0, &usage) != pid_) return false;
        reaped_ = true;
        cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    status = status_;
    return true;
}

void Child::Signal(int signal) {
    // Reaches the program alone, not its group. After reaping, the pid may belong to another
    // process, so nothing is sent.
    if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

NoisyRelay::NoisyRelay(int a, int b, double flipRate, double dropRate, uint32_t seed, uint32_t bytesPerSecond)
    : a_(a), b_(b), flipRate_(flipRate), dropRate_(dropRate), seed_(seed), bytesPerSecond_(bytesPerSecond) {
    // Without the stop pipe no thread starts, and the relay moves nothing.
    if (pipe2(stop_, O_CLOEXEC) != 0) return;
    // Non-blocking, so a full or empty line cannot hold up the other direction or the stop
    // request.
    for (int fd : {a_, b_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

NoisyRelay::~NoisyRelay() {
    if (stop_[1] >= 0) {
        // The byte wakes poll in Run; the pipe is closed only after the thread has been joined.
        char c = 0;
        (void)!write(stop_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : stop_)
        if (fd >= 0) close(fd);
}

// Serves both directions from one poll loop. Each way either drains its pending bytes, reads more,
// or waits for its pacing time, so pending never holds more than one chunk of 4096 bytes. Both
// ways draw from one seeded generator, so which bytes are damaged also depends on how their reads
// interleave.
void NoisyRelay::Run() {
    std::mt19937_64 random(seed_);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    struct Way {
        int from, to;
        std::deque<uint8_t> pending;
        int64_t readyAtMs = 0;  // pacing: the next read waits until then
        bool open = true;
        int64_t pacedSinceMs = 0;
        uint64_t pacedBytes = 0;
    };
    Way ways[2] = {{a_, b_, {}, 0, true, 0, 0}, {b_, a_, {}, 0, true, 0, 0}};
    uint8_t chunk[4096];
    while (ways[0].open || ways[1].open) {
        pollfd p[5];
        int n = 0;
        p[n++] = {stop_[0], POLLIN, 0};
        // Maps a poll slot to its job: 0 and 1 read for that way, 2 and 3 write for way 0 and 1.
        // Thus 3 % 2 gives way 1, and 3 >= 2 means writing.
        int index[4] = {-1, -1, -1, -1};
        int64_t now = NowMs();
        int wait = 100;
        for (int w = 0; w < 2; ++w) {
            Way& way = ways[w];
            if (!way.open) continue;
            if (!way.pending.empty()) {
                index[n] = w + 2;
                p[n++] = {way.to, POLLOUT, 0};
            } else if (now >= way.readyAtMs) {
                index[n] = w;
                p[n++] = {way.from, POLLIN, 0};
            } else {
                // Shortens the poll so that it ends when the paced way may read again.
                wait = std::min<int>(wait, static_cast<int>(way.readyAtMs - now));
            }
        }
        if (poll(p, static_cast<nfds_t>(n), wait) < 0 && errno != EINTR) return;
        if (p[0].revents) return;
        for (int i = 1; i < n; ++i) {
            if (!p[i].revents) continue;
            Way& way = ways[index[i] % 2];
            if (index[i] < 2) {
                // A paced read takes about 10 ms worth of bytes: 2000 at 200000 per second. The
                // minimum of 1 keeps rates below 100 moving.
                size_t room = sizeof chunk;
                if (bytesPerSecond_)
                    room = std::max<size_t>(1, std::min<size_t>(room, bytesPerSecond_ / 100));
                ssize_t got = read(way.from, chunk, room);
                if (got <= 0) {
                    if (got == 0 || (errno != EAGAIN && errno != EINTR)) way.open = false;
                    continue;
                }
                for (ssize_t k = 0; k < got; ++k) {
                    uint8_t c = chunk[k];
                    // A dropped byte skips the flip test, so it counts as damaged once.
                    if (dropRate_ > 0 && chance(random) < dropRate_) {
                        ++damaged_;
                        continue;
                    }
                    if (flipRate_ > 0 && chance(random) < flipRate_) {
                        c ^= static_cast<uint8_t>(1u << (random() % 8));
                        ++damaged_;
                    }
                    way.pending.push_back(c);
                }
                if (bytesPerSecond_) {
                    // Paced from the first byte on, so rounding never adds up.
                    if (!way.pacedBytes) way.pacedSinceMs = NowMs();
                    way.pacedBytes += static_cast<uint64_t>(got);
                    // At 200000 bytes per second, 2000 bytes allow the next read 10 ms after the
                    // start, and 4000 bytes 20 ms after it.
                    way.readyAtMs =
                        way.pacedSinceMs + static_cast<int64_t>(way.pacedBytes * 1000 / bytesPerSecond_);
                }
            } else {
                uint8_t out[4096];
                size_t count = std::min(way.pending.size(), sizeof out);
                std::copy(way.pending.begin(), way.pending.begin() + static_cast<long>(count), out);
                ssize_t put = write(way.to, out, count);
                // A short write removes only what was taken; the rest waits for the next POLLOUT.
                if (put > 0)
                    way.pending.erase(way.pending.begin(), way.pending.begin() + put);
                else if (put < 0 && errno != EAGAIN && errno != EINTR)
                    way.open = false;
            }
        }
    }
}

XferParams Recorder::Params(int fd, uint32_t options) {
    XferParams params{};
    params.port_handle = static_cast<uint32_t>(fd);
    params.status_callback = &Recorder::Callback;
    params.priority_class = 2;
    params.options = options;
    // Callback casts this back to the recorder, which must therefore outlive the transfer.
    params.user_data = this;
    return params;
}

bool Recorder::Saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

bool Recorder::SawAnyError() const {
    return std::any_of(codes.begin(), codes.end(),
                       [](int c) { return c >= 100 && c != XferStatusAbortPoll; });
}

int Recorder::Callback(int code, void* info, XferParams* params) {
    auto* self = static_cast<Recorder*>(params->user_data);
    // Frequent polls and progress reports are not recorded as events.
    if (code != XferStatusAbortPoll && code != XferStatusSentPosition && code != XferStatusReceivedPosition &&
        code != XferStatusSentBytes && code != XferStatusReceivedBytes)
        self->codes.push_back(code);
    switch (code) {
        case XferStatusSentBytes:
        case XferStatusReceivedBytes:
            self->bytes += *static_cast<uint32_t*>(info);
            return 0;
        case XferStatusSentPosition:
        case XferStatusReceivedPosition:
            self->bytes = *static_cast<uint32_t*>(info);
            return 0;
        case XferStatusResumed:
            self->resumedAt.push_back(*static_cast<uint32_t*>(info));
            self->bytes = *static_cast<uint32_t*>(info);
            return 0;
        case XferStatusXSendFile:
        case XferStatusXReceiveFile:
            self->started.push_back(static_cast<char*>(info));
            self->bytes = 0;
            return 0;
        case XferStatusSendFile:
            self->started.push_back(static_cast<XferFileInfo*>(info)->name);
            self->bytes = 0;
            return 0;
        case XferStatusReceiveFile: {
            auto* file = static_cast<XferFileInfo*>(info);
            self->started.push_back(file->name);
            self->bytes = 0;
            // The test's answer applies only when the name is already taken; otherwise the file is
            // written.
            return Exists(file->name) ? self->duplicateAnswer : XferAnswerWrite;
        }
        case XferStatusAbortPoll:
        case XferStatusUserAbort:
            // An abortAfterBytes of 0 turns the byte limit off, leaving abortNow, which another
            // thread may set.
            if (self->abortNow || (self->abortAfterBytes && self->bytes >= self->abortAfterBytes)) {
                // Only the first abort answer is timed, so repeated polls do not move the mark.
                if (!self->abortAnsweredMs) self->abortAnsweredMs = NowMs();
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace giomt_test
