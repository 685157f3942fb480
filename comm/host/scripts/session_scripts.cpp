/*
 * Ties a set of running scripts to a session's line, terminal and log. The constructor hangs
 * callbacks on the relay and the message server, and the destructor takes them off again. Bytes
 * received on the line are fed to the set, and the hooks built here carry the scripts' output,
 * questions and failures the other way. Requests to start a script go to the REXX control when
 * there is one, otherwise to the set itself. Lines and questions that come before the message pipe
 * connects are kept until TerminalReady sends them.
 */
#include "host/scripts/session_scripts.h"

#include <unistd.h>

#include "host/dialing/entry_call.h"
#include "host/session/gui.h"
#include "host/session/host_log.h"
#include "host/scripts/logged_script_io.h"
#include "host/session/message_pipe_server.h"
#include "host/session/options.h"
#include "host/session/relay.h"
#include "host/scripts/script_request.h"

namespace host {

// The later members are initialised from setup_, so it has to stay declared first. Hooks() runs
// while set_ is being built, before the members declared after it exist; it may capture this but
// must not read them yet.
SessionScripts::SessionScripts(Setup setup)
    : setup_(std::move(setup)),
      noTerminal_(setup_.options.terminal == NoTerminal),
      scriptLog_(setup_.scriptLog),
      set_(
          setup_.log, [this](const std::string& name, ScriptLink& link) { return MakeIo(name, link); },
          Hooks()) {
    setup_.relay.onReceived = [this](const char* data, std::size_t length) { set_.Feed(data, length); };
    MessagePipeServer& messages = setup_.messages;
    messages.onRunMacro = [this](std::string source) { RunMacro(std::move(source)); };
    messages.onShowRexxControl = [this] {
        if (control_)
            control_->Show();
        else
            setup_.log.Write("no REXX control beside a text-mode terminal");
    };
    messages.onRunScript = [this](std::string typed) { RunTyped(typed); };
    messages.onQueryScriptDirectory = [this] { setup_.messages.SendScriptDirectory(Directory()); };
    // Backing out of a PULL answers it with an empty line, whatever text came along. A number that
    // the set does not accept is only logged.
    messages.onPullAnswer = [this](std::uint32_t number, std::string line, bool backedOut) {
        if (!set_.Answer(number, backedOut ? std::string() : line))
            setup_.log.Write("an answer to no open PULL (" + std::to_string(number) + ") is dropped");
    };
    // A windowed terminal shows the REXX control on the same display.
    std::string error;
    // StartGui is not reached without a terminal or with a text-mode one. If it fails or finds no
    // display, control_ stays null and scripts run straight in the set.
    if (Gui* gui = !noTerminal_ && !setup_.textModeTerminal ? StartGui(false, error) : nullptr;
        gui && gui->OnDisplay())
        control_ = gui->MakeScriptWindows(set_, Directory(), setup_.log);
}

SessionScripts::~SessionScripts() {
    // The control shuts its scripts down, without the notices of a halt;
    // every other script is halted at once, and the set waits for them.
    control_.reset();
    set_.HaltAll();
    // These callbacks capture this, while the relay and the message server are held by reference
    // and can live longer; one left in place would call into a destroyed object.
    setup_.relay.onReceived = nullptr;
    MessagePipeServer& messages = setup_.messages;
    messages.onShowRexxControl = nullptr;
    messages.onRunMacro = nullptr;
    messages.onRunScript = nullptr;
    messages.onQueryScriptDirectory = nullptr;
    messages.onPullAnswer = nullptr;
}

ScriptSet::Hooks SessionScripts::Hooks() {
    ScriptSet::Hooks hooks;
    // Bytes are dropped, not queued, while the line takes no output. lineTakesOutput is called
    // unchecked and so must be set, whereas lineControl may be left empty and then gives a default
    // reply.
    hooks.toLine = [this](std::string_view bytes) {
        if (setup_.lineTakesOutput()) setup_.relay.QueueForLine(bytes);
    };
    hooks.showLine = [this](const std::string& line) { ShowOnTerminal(line); };
    // False means there is nobody to ask; true means the question was sent or is waiting in
    // unasked_.
    hooks.askUser = [this](std::uint32_t number, const std::string& prompt) {
        if (!setup_.textModeTerminal || terminalGone_) return false;
        if (setup_.messages.Connected())
            setup_.messages.SendPullRequest(number, prompt);
        else
            unasked_.push_back({number, prompt});
        return true;
    };
    hooks.lineControl = [this](const LineRequest& request) {
        return setup_.lineControl ? setup_.lineControl(request) : LineReply{};
    };
    hooks.failed = [this](const std::string& script, const std::string& report) {
        if (!setup_.messages.Connected()) return;
        std::string text = "The script " + script + " stopped with an error:\n" + report;
        if (!setup_.scriptLog.empty()) text += "\nIts output is kept in " + setup_.scriptLog;
        setup_.messages.SendScriptError(text);
    };
    hooks.callEntry = [this](const std::string& name, const std::function<bool()>& halted) {
        return ProbeEntry(name, {setup_.phonebook, setup_.options.iniFile, true, halted, {}});
    };
    hooks.ended = [this](int id, int code) {
        if (id == commandLineId_) commandLineCode_ = code;
    };
    return hooks;
}

std::unique_ptr<ScriptIo> SessionScripts::MakeIo(const std::string& name, ScriptLink& link) {
    if (noTerminal_) return std::make_unique<ConsoleScriptIo>(link);
    return std::make_unique<LoggedScriptIo>(scriptLog_, name, link);
}

void SessionScripts::TerminalReady() {
    if ((unasked_.empty() && untold_.empty()) || !setup_.messages.Connected()) return;
    if (!untold_.empty()) setup_.messages.SendScriptLine(untold_);
    untold_.clear();
    for (const Question& question : unasked_)
        setup_.messages.SendPullRequest(question.number, question.prompt);
    unasked_.clear();
}

void SessionScripts::TerminalGone() {
    // With the flag set, askUser refuses new questions and ShowOnTerminal stops keeping lines.
    terminalGone_ = true;
    unasked_.clear();
    set_.NobodyToAsk();
}

void SessionScripts::StartCommandLineScript() {
    const Options& options = setup_.options;
    if (options.script.empty()) return;
    std::string argument;
    // Words are joined with single spaces, so "a" and "b c" arrive as "a b c" and the boundary
    // between them is lost.
    for (const std::string& word : options.scriptArguments) argument += (argument.empty() ? "" : " ") + word;
    if (control_)
        RunFile(options.script, argument);
    else
        commandLineId_ = set_.StartFile(options.script, argument);
}

void SessionScripts::RunFile(const std::string& path, const std::string& argument) {
    if (set_.Full()) return TellFull(path);
    if (!control_) {
        set_.StartFile(path, argument);
        return;
    }
    control_->StartWithArgument(path, argument);
}

void SessionScripts::RunMacro(std::string source) {
    if (set_.Full()) return TellFull("a key program's macro");
    if (control_)
        control_->RunMacro(std::move(source));
    else
        set_.StartSource("macro", std::move(source));
}

void SessionScripts::RunTyped(const std::string& typed) {
    std::string error;
    // The configured directory is passed as it stands, even when empty; Directory() is what fills
    // in the user's own.
    std::optional<ScriptRequest> request = ParseScriptRequest(typed, setup_.scriptDirectory, error);
    if (!request) return Tell(error);
    RunFile(request->path, request->argument);
}

std::string SessionScripts::Directory() const {
    return setup_.scriptDirectory.empty() ? UserScriptDirectory() : setup_.scriptDirectory;
}

void SessionScripts::TellFull(const std::string& script) {
    Tell(std::to_string(ScriptSet::MostAtOnce) + " scripts run already: " + script + " is not started");
}

void SessionScripts::Tell(const std::string& line) {
    setup_.log.Write(line);
    ShowOnTerminal(line);
}

// A script may speak before the terminal has connected its message pipe.
void SessionScripts::ShowOnTerminal(const std::string& line) {
    if (setup_.messages.Connected())
        setup_.messages.SendScriptLine(line);
    else if (!terminalGone_)
        untold_ = line;
}

}  // namespace host
