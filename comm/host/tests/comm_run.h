// One kaltrix process under test, with the fake terminal as its --term and the
// test itself as the terminal on the session's pipes (corelib clients). Each
// run has its own temporary directory: XDG_RUNTIME_DIR for kaltrix (so its
// session directories land there), the fake terminal's report, kaltrix's log
// and standard error. Whatever is left running at the end is killed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "corelib/pipes.h"
#include "shared/term_messages.h"
#include "testsupport/temp_dir.h"

class CommRun {
public:
    CommRun();
    ~CommRun();
    CommRun(const CommRun&) = delete;
    CommRun& operator=(const CommRun&) = delete;

    // Starts kaltrix with --term (the fake terminal, or term when given), --log
    // and these arguments, which may name another --term, in the C locale
    // with these environment entries in place of ours. With a tty, kaltrix's
    // standard streams are that terminal instead of /dev/null and the stderr file.
    void Start(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
               const std::string& term = "", const std::string& tty = "");
    // Waits for the fake terminal's report of the session's pipe directory.
    bool WaitForTerminal(int timeoutMs = 10000);
    bool ConnectData();
    bool ConnectMessages();
    // Reads the four queries kaltrix sends on connecting and answers them.
    bool AnswerQueries(unsigned rows = 24, unsigned columns = 80);
    void EndTerminal(int code);
    // kaltrix's wait status, or nullopt when it has not ended in time.
    std::optional<int> Wait(int timeoutMs = 15000);
    // kaltrix's exit code, or -1 when it did not exit normally in time.
    int ExitCode(int timeoutMs = 15000);

    std::string Stderr() const;
    std::string Log() const;
    // No session directory is left in kaltrix's runtime directory.
    bool SessionDirectoriesGone() const;

    NamedPipe& Data() { return *data_; }
    NamedDuplexMessagePipe& Messages() { return *messages_; }
    const std::string& Directory() const { return dir_; }
    std::string pipeDirectory;
    std::string workingDirectory;  // comm's, when set before Start; else the test's
    pid_t terminalPid = 0;
    pid_t commPid = 0;

private:
    testsupport::TempDir directory_{"commtest"};
    std::string dir_ = directory_.path().string();
    std::unique_ptr<NamedPipe> data_;
    std::unique_ptr<NamedDuplexMessagePipe> messages_;
    std::optional<int> status_;
};

// Client-side pipe helpers, bounded in time.
std::string ReadBytes(Pipes& pipe, std::size_t count, int timeoutMs = 20000);
// Reads until the bytes read hold `text`; what was read, all of it.
std::string ReadUntil(Pipes& pipe, const std::string& text, int timeoutMs = 20000);
bool WriteBytes(Pipes& pipe, const std::string& bytes);
std::optional<PipeMessage> ReadRecord(Pipes& pipe, int timeoutMs = 10000, std::size_t* size = nullptr);
bool SendRecord(Pipes& pipe, const PipeMessage& message);
