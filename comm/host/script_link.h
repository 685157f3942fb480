// The meeting point of a script's thread and the session loop: what the
// script sends waits here until the loop queues it for the line (a sender
// that runs far ahead is held back), what the line brings is fed to the
// script's ReadReqObj, and the script's end is told here. The loop polls
// WakeDescriptor() to learn of both.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "rexx/read_req_obj.h"

namespace host {

class ScriptLink {
public:
    // How many bytes may wait for the loop before Send() waits.
    static constexpr std::size_t SendLimit = 1 << 16;

    ScriptLink();
    ~ScriptLink();
    ScriptLink(const ScriptLink&) = delete;
    ScriptLink& operator=(const ScriptLink&) = delete;

    // Script side. Send() answers false once the line takes no more.
    bool Send(std::string_view text);
    rexx::ReadReqObj& Received() { return received_; }
    void Ended(int returnCode);
    // A line for the terminal to show; only the latest waits.
    void ShowLine(const std::string& line);
    // Ends the script's waits and sends, now and later.
    void Halt();

    // From a signal handler on the script's thread: the interpreter has had
    // a SIGINT and halts the script. A second one would undo the halt.
    void NoteInterrupt();
    bool InterpreterHalting() const { return interpreterHalting_.load(); }
    // The interpreter has its SIGINT handler in place and runs the script.
    void BeginInterpreting() { interpreting_.store(true); }
    bool Interpreting() const { return interpreting_.load(); }
    bool Halted() const { return halted_.load(); }

    // Loop side.
    int WakeDescriptor() const { return wakeFd_; }
    // True once after NoteInterrupt().
    bool TakeInterrupt() { return interrupted_.exchange(false); }
    void ClearWake();
    std::string TakeOutgoing();
    std::optional<std::string> TakeShownLine();
    // The line has closed: sends fail and waits end from now on.
    void LineClosed();
    std::optional<int> ReturnCode() const;

private:
    void Wake();

    mutable std::mutex mutex_;
    std::condition_variable taken_;
    std::string outgoing_;
    bool lineClosed_ = false;
    std::optional<int> returnCode_;
    std::optional<std::string> shownLine_;
    rexx::ReadReqObj received_;
    int wakeFd_ = -1;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> interpreting_{false};
    std::atomic<bool> halted_{false};
    std::atomic<bool> interpreterHalting_{false};
};

}  // namespace host
