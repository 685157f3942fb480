// Test support for the transfer kit: temporary directories, peer programs
// started on a line in their own process group (always killed and reaped),
// pseudo-terminal pairs, a relay that damages and paces the bytes between
// two lines, and a recorder of the kit's status callbacks.
#pragma once

#include "giomt/giomt.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace giomt_test {

std::string Bin(const std::string& program);
int64_t NowMs();

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
void WriteFile(const std::string& path, const std::vector<uint8_t>& data);
std::vector<uint8_t> ReadFile(const std::string& path);
std::string ReadFileText(const std::string& path);
bool Exists(const std::string& path);

// A pseudo-terminal with both ends raw and close-on-exec.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    int master() const { return master_; }
    int slave() const { return slave_; }
    // The parent drops its slave once the peer has it, so that the master
    // sees the line close when the peer ends.
    void CloseSlave();
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
};

struct ChildOptions {
    std::string cwd;
    std::string log;  // standard error goes here
    int lineFd = -1;  // becomes standard input and output
    int passFd = -1;  // passed on as descriptor 3
    uint64_t fileSizeLimit = 0;
};

// A program in its own process group; the destructor kills the group and reaps it.
class Child {
public:
    Child(const std::vector<std::string>& argv, const ChildOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True when the program ended within timeoutMs; status is its exit code
    // (128 + signal when killed).
    bool Wait(int timeoutMs, int& status);
    void Signal(int signal);
    pid_t pid() const { return pid_; }
    // User and system time of the ended program.
    double CpuSeconds() const { return cpuSeconds_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    double cpuSeconds_ = 0;
};

// Moves bytes between two descriptors, flipping a random bit of a byte and
// dropping bytes at the given rates (seeded), at most bytesPerSecond each way.
class NoisyRelay {
public:
    NoisyRelay(int a, int b, double flipRate, double dropRate, uint32_t seed, uint32_t bytesPerSecond = 0);
    ~NoisyRelay();
    uint64_t damaged() const { return damaged_; }

private:
    int a_, b_;
    double flipRate_, dropRate_;
    uint32_t seed_;
    uint32_t bytesPerSecond_;
    int stop_[2] = {-1, -1};
    std::atomic<uint64_t> damaged_{0};
    std::thread thread_;
    void Run();
};

// Records the kit's callbacks and answers them as a test wants.
struct Recorder {
    std::vector<int> codes;
    std::vector<uint32_t> resumedAt;
    std::vector<std::string> started;  // files announced by codes 23..26
    int duplicateAnswer = XferAnswerSkip;
    uint64_t abortAfterBytes = 0;  // 0: never abort
    uint64_t bytes = 0;            // progress seen of the current file
    std::atomic<bool> abortNow{false};
    int64_t abortAnsweredMs = 0;  // steady clock, when the first poll was answered 1

    XferParams Params(int fd, uint32_t options);
    bool Saw(int code) const;
    bool SawAnyError() const;
    static int Callback(int code, void* info, XferParams* params);
};

}  // namespace giomt_test
