// The meeting point of a script's thread and the session loop: what the
// script sends waits here until the loop queues it for the line (a sender
// that runs far ahead is held back), what the line brings is fed to the
// script's ReadReqObj, a line the script asks the user for (PULL) waits here
// for its answer, and the script's end is told here. Each change wakes the
// loop through the wake descriptor it was made with, which may serve several
// links.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/lines/line_request.h"
#include "rexx/read_req_obj.h"

namespace host {

class ScriptLink {
public:
    // How many bytes may wait for the loop before Send() waits.
    static constexpr std::size_t SendLimit = 1 << 16;
    // How many of the latest trace lines an error report holds.
    static constexpr std::size_t TraceKept = 12;

    // Calls an entry of the dialing directory for the script, on the
    // script's thread, ending the call early once `halted` says so; the
    // result text of CommDial.
    using EntryCaller = std::function<std::string(const std::string& name, const std::function<bool()>& halted)>;

    // wakeFd: an eventfd the loop polls, owned by the caller.
    explicit ScriptLink(int wakeFd, EntryCaller callEntry = {}) : wakeFd_(wakeFd), callEntry_(std::move(callEntry)) {}
    ScriptLink(const ScriptLink&) = delete;
    ScriptLink& operator=(const ScriptLink&) = delete;

    // Script side. Send() answers false once the line takes no more.
    bool Send(std::string_view text);
    rexx::ReadReqObj& Received() { return received_; }
    void Ended(int returnCode);
    // A line for the terminal to show; only the latest waits. The latest
    // trace lines (the interpreter's error messages among them) since the
    // last other line are kept for Failed().
    void ShowLine(const std::string& line, bool trace = false);
    // The script ends with an error, which the kept trace lines tell.
    void Failed();
    // Waits for the user's answer to a PULL: an empty line when the user
    // backed out, when nobody can be asked, and once the script is halted.
    std::string AskUser(const std::string& prompt);
    // Waits for the loop to work the line's controls; a halt or a closed
    // line answers that nothing was done.
    LineReply AskLine(const LineRequest& request);
    // Calls the directory's entry `name` and waits for the result; a halt
    // ends the call.
    std::string CallEntry(const std::string& name);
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
    // True once after NoteInterrupt().
    bool TakeInterrupt() { return interrupted_.exchange(false); }
    std::string TakeOutgoing();
    std::optional<std::string> TakeShownLine();
    // The error that ended the script, its lines separated by LF, once.
    std::optional<std::string> TakeFailure();
    // A PULL waiting for the user, once: its number (unique in the process)
    // and its prompt.
    struct Question {
        std::uint32_t number;
        std::string prompt;
    };
    std::optional<Question> TakeQuestion();
    // A request for the line's controls, once; answered with AnswerLine().
    std::optional<LineRequest> TakeLineRequest();
    void AnswerLine(const LineReply& reply);
    // The answer to question `number`; false when that is not this link's
    // open question (answered already, or another script's).
    bool Answer(std::uint32_t number, const std::string& line);
    // The line has closed: sends fail and waits end from now on.
    void LineClosed();
    std::optional<int> ReturnCode() const;

private:
    void Wake();

    mutable std::mutex mutex_;
    std::condition_variable taken_;
    std::condition_variable answered_;
    std::string outgoing_;
    bool lineClosed_ = false;
    std::optional<int> returnCode_;
    std::optional<std::string> shownLine_;
    std::deque<std::string> trace_;  // the latest trace lines, at most TraceKept
    std::optional<std::string> failure_;
    std::optional<Question> question_;  // asked, not yet taken by the loop
    std::uint32_t openQuestion_ = 0;    // the number waiting for its answer, or 0
    std::optional<std::string> answer_;
    std::optional<LineRequest> lineRequest_;
    std::optional<LineReply> lineReply_;
    bool lineAsked_ = false;
    rexx::ReadReqObj received_;
    int wakeFd_;
    EntryCaller callEntry_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> interpreting_{false};
    std::atomic<bool> halted_{false};
    std::atomic<bool> interpreterHalting_{false};
};

}  // namespace host
