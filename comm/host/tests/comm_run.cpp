/*
 * Runs one kaltrix process for a test and plays the terminal on its pipes. Start spawns the
 * process with an environment confined to the run's temporary directory; WaitForTerminal then
 * learns the pipe directory from the fake terminal's report, and ConnectData and ConnectMessages
 * open the two pipes there. Files in that directory carry the report in and the order to exit out.
 * The free functions at the end do the bounded reads and whole writes, and Wait keeps the
 * process's status once it is reaped.
 */
#include "comm_run.h"

#include "testsupport/files.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit.
int MsLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The handle is one above the descriptor, hence the - 1. A hang-up also makes poll return above
// zero, so the read that follows is what finds the end of the pipe.
bool Readable(Pipes& pipe, int timeoutMs) {
    pollfd p{static_cast<int>(pipe.handle) - 1, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

CommRun::CommRun() {
    // kaltrix makes its base directory with a single mkdir, which needs this parent to exist.
    mkdir((dir_ + "/runtime").c_str(), 0700);
    mkdir((dir_ + "/term").c_str(), 0700);
}

CommRun::~CommRun() {
    data_.reset();
    messages_.reset();
    // Once Wait has reaped the process its number may belong to another, so a recorded status
    // rules out the kill.
    if (commPid > 0 && !status_) {
        kill(commPid, SIGKILL);
        int status;
        waitpid(commPid, &status, 0);
    }
}

void CommRun::Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                    const std::string& term, const std::string& tty) {
    std::vector<std::string> argv = {testsupport::Bin("kaltrix"), "--term",
                                     term.empty() ? testsupport::Bin("host_fake_term") : term, "--log",
                                     dir_ + "/kaltrix.log"};
    argv.insert(argv.end(), args.begin(), args.end());
    // A later entry replaces an earlier one of the same name.
    std::vector<std::string> env;
    auto put = [&env](const std::string& entry) {
        // The name keeps its '=', so "HOME=" does not match "HOMEPAGE=x". Each entry must
        // therefore have one.
        std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(entry);
    };
    for (char** e = environ; *e; ++e) put(*e);
    // A pipe directory inherited from the caller's own session must not reach this one.
    std::erase_if(env, [](const std::string& e) { return e.rfind("KALTRIX_PIPE_DIR=", 0) == 0; });
    put("XDG_RUNTIME_DIR=" + dir_ + "/runtime");
    // A home of the test's own: the user's download directory is made there.
    put("HOME=" + dir_ + "/home");
    // The user's settings and state places are the run's own, and start empty.
    put("XDG_CONFIG_HOME=" + dir_ + "/config");
    put("XDG_STATE_HOME=" + dir_ + "/state");
    put("FAKE_TERM_DIR=" + dir_ + "/term");
    // The line speaks code page 437, whatever the locale of the one who runs the tests.
    put("LC_ALL=C");
    // Put last, so that a test can override even the settings above.
    for (const std::string& entry : environment) put(entry);
    // These point into the strings of argv and env, which must not change until the spawn.
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added, so a relative tty path would be looked up in this
    // directory.
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    if (tty.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, tty.c_str(), O_RDWR | O_NOCTTY, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
    }
    posix_spawn(&commPid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
}

bool CommRun::WaitForTerminal(int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        std::ifstream in(dir_ + "/term/session");
        if (in >> terminalPid >> pipeDirectory) return true;
        // Ends the wait early when kaltrix exits without a report.
        if (Wait(0)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Needs the pipeDirectory that WaitForTerminal read. The variable is set for the whole test
// process, but only around Open, so that several runs can each connect to their own session in
// turn.
bool CommRun::ConnectData() {
    setenv("KALTRIX_PIPE_DIR", pipeDirectory.c_str(), 1);
    data_ = std::make_unique<NamedPipe>(const_cast<char*>("CommPipe"), 0, 16514, 1, 1024, 1024, 1000);
    bool ok = data_->Open() == 0;
    unsetenv("KALTRIX_PIPE_DIR");
    return ok;
}

bool CommRun::ConnectMessages() {
    setenv("KALTRIX_PIPE_DIR", pipeDirectory.c_str(), 1);
    messages_ =
        std::make_unique<NamedDuplexMessagePipe>(const_cast<char*>("CommMsgPipe"), 0, 16514,
                                                 NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 1, 1024, 1024, 1000);
    bool ok = messages_->Open() == 0;
    unsetenv("KALTRIX_PIPE_DIR");
    // ReadRecord counts on one read returning one whole message.
    if (ok) messages_->SetState(NP_READMODE_MESSAGE);
    return ok;
}

bool CommRun::AnswerQueries(unsigned rows, unsigned columns) {
    // The queries may come in any order; an unknown code or a silence ends the exchange with
    // false.
    for (int i = 0; i < 4; ++i) {
        std::optional<PipeMessage> query = ReadRecord(*messages_);
        if (!query) return false;
        PipeMessage answer;
        switch (query->code) {
            case TM_QUERY_PID:
                answer = PipeMessage::Short(TM_PID, static_cast<std::uint32_t>(terminalPid));
                break;
            case TM_QUERY_TERM_NAME:
                // The lengths count the closing null: "vt100" is 5 + 1 = 6, and "VIO VT100" below
                // is 9 + 1 = 10.
                answer = PipeMessage::Long(TM_TERM_NAME, 0, 0, "vt100", 6);
                break;
            case TM_QUERY_FRONT_END:
                answer = PipeMessage::Long(TM_FRONT_END, 0, 0, "VIO VT100", 10);
                break;
            case TM_QUERY_SIZE:
                answer = PipeMessage::Short(TM_SIZE, rows, columns);
                break;
            default:
                return false;
        }
        if (!SendRecord(*messages_, answer)) return false;
    }
    return true;
}

void CommRun::EndTerminal(int code) {
    std::string path = dir_ + "/term/exit";
    {
        // Written under another name, closed by the end of this block and then renamed, so the
        // reader never finds the file empty or half written.
        std::ofstream out(path + ".tmp");
        out << code << "\n";
    }
    std::rename((path + ".tmp").c_str(), path.c_str());
}

std::optional<int> CommRun::Wait(int timeoutMs) {
    // A process can be reaped only once, so later calls answer from the stored status.
    if (status_) return status_;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The body runs before the clock is checked, so a timeout of 0 still polls once.
    do {
        int status;
        if (waitpid(commPid, &status, WNOHANG) == commPid) return status_ = status;
        if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < end);
    return std::nullopt;
}

int CommRun::ExitCode(int timeoutMs) {
    std::optional<int> status = Wait(timeoutMs);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::string CommRun::Stderr() const { return testsupport::ReadFile(dir_ + "/stderr"); }
std::string CommRun::Log() const { return testsupport::ReadFile(dir_ + "/kaltrix.log"); }

bool CommRun::SessionDirectoriesGone() const {
    DIR* dir = opendir((dir_ + "/runtime/kaltrix").c_str());
    // No base directory means no session was ever made. The base itself may stay, as only the
    // sessions in it are removed.
    if (!dir) return true;
    bool empty = true;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        empty = empty && (name == "." || name == "..");
    }
    closedir(dir);
    return empty;
}

// One deadline covers all the reads; on a timeout, an error or the end of the pipe the result is
// shorter than count.
std::string ReadBytes(Pipes& pipe, std::size_t count, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes;
    std::vector<char> buffer(65536);
    while (bytes.size() < count && Readable(pipe, MsLeft(end))) {
        // Never asks for more than is missing, so later bytes stay in the pipe: for a count of
        // 100000, a full first read of 65536 leaves 34464 to ask for.
        pipe.ReadBuf(buffer.data(), std::min(buffer.size(), count - bytes.size()));
        if (pipe.rc != 0 || pipe.bytesRead == 0) break;
        bytes.append(buffer.data(), pipe.bytesRead);
    }
    return bytes;
}

std::string ReadUntil(Pipes& pipe, const std::string& text, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes;
    std::vector<char> buffer(65536);
    // Searches everything read so far, so a text split between two reads is found. The caller must
    // check for it, since a timeout returns too.
    while (bytes.find(text) == std::string::npos && Readable(pipe, MsLeft(end))) {
        pipe.ReadBuf(buffer.data(), buffer.size());
        if (pipe.rc != 0 || pipe.bytesRead == 0) break;
        bytes.append(buffer.data(), pipe.bytesRead);
    }
    return bytes;
}

bool WriteBytes(Pipes& pipe, const std::string& bytes) {
    // A short write counts as a failure; the rest is not sent again.
    return pipe.WriteBuf(const_cast<char*>(bytes.data()), bytes.size()) == 0 &&
           pipe.bytesWritten == bytes.size();
}

std::optional<PipeMessage> ReadRecord(Pipes& pipe, int timeoutMs, std::size_t* size) {
    if (!Readable(pipe, timeoutMs)) return std::nullopt;
    char record[1024];
    pipe.ReadBuf(record, sizeof record);
    if (pipe.rc != 0) return std::nullopt;
    // Set before decoding, and left alone when nothing was read.
    if (size) *size = pipe.bytesRead;
    return PipeMessage::Decode(record, pipe.bytesRead);
}

bool SendRecord(Pipes& pipe, const PipeMessage& message) { return WriteBytes(pipe, message.Encode()); }
