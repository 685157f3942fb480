// A session's scripts and what they need of it: the --script when the line
// is open, a key program's macros and the scripts the user names in the
// terminal (TM_RUN_MACRO, TM_RUN_SCRIPT), all at once on the line; where
// script names start (TM_QUERY_SCRIPT_DIRECTORY: "ScriptFileLoc" of
// comm.ini, else the user's script directory, see script_request.h); their SAY and error lines in the script log and on the
// terminal; their PULLs asked on a text-mode terminal's bottom line
// (TM_PULL_REQUEST and TM_PULL_ANSWER), or from standard input without a
// terminal. Beside a windowed terminal the scripts run in the REXX control
// (TM_SHOW_REXX_CONTROL shows it), whose windows take their lines and PULLs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/scripts/script_log.h"
#include "host/scripts/script_set.h"

namespace host {

class HostLog;
class ScriptWindows;
class MessagePipeServer;
class Relay;
struct Options;

class SessionScripts {
public:
    struct Setup {
        const Options& options;
        HostLog& log;
        Relay& relay;
        MessagePipeServer& messages;
        std::string scriptLog;        // the script log's path (beside a terminal)
        std::string scriptDirectory;  // "ScriptFileLoc", or empty for the settings places
        std::string phonebook;        // the dialing directory's file, for CommDial
        bool textModeTerminal;
        // Whether the line takes what a script sends now.
        std::function<bool()> lineTakesOutput;
        // Works the line's controls for a script.
        std::function<LineReply(const LineRequest&)> lineControl;
    };
    explicit SessionScripts(Setup setup);
    // Halts every script and waits for them.
    ~SessionScripts();

    // The --script of the command line, if any.
    void StartCommandLineScript();
    // The --script's return code once it has ended.
    std::optional<int> CommandLineScriptCode() const { return commandLineCode_; }

    int WakeDescriptor() const { return set_.WakeDescriptor(); }
    bool Running() const { return !set_.Empty(); }
    void Service() { set_.Service(); }
    void LineClosed() { set_.LineClosed(); }
    void HaltAll() { set_.HaltAll(); }
    // The terminal's message pipe is connected: PULLs asked before it was,
    // and the latest line told, go to it now. Called on every turn of the loop.
    void TerminalReady();
    // The terminal has dropped its message pipe: nobody answers a PULL.
    void TerminalGone();

private:
    void RunFile(const std::string& path, const std::string& argument);
    void RunMacro(std::string source);
    void RunTyped(const std::string& typed);
    std::string Directory() const;
    // A line for the terminal's bottom line, and for the log.
    void Tell(const std::string& line);
    // A line for the terminal's bottom line, kept until it has connected.
    void ShowOnTerminal(const std::string& line);
    void TellFull(const std::string& script);
    ScriptSet::Hooks Hooks();
    std::unique_ptr<ScriptIo> MakeIo(const std::string& name, ScriptLink& link);

    Setup setup_;
    bool noTerminal_;
    ScriptLog scriptLog_;
    ScriptSet set_;
    // The REXX control beside a windowed terminal on a display.
    std::unique_ptr<ScriptWindows> control_;
    struct Question {
        std::uint32_t number;
        std::string prompt;
    };
    std::vector<Question> unasked_;  // before the terminal connected
    std::string untold_;             // the latest line for the terminal, before it connected
    bool terminalGone_ = false;
    int commandLineId_ = 0;
    std::optional<int> commandLineCode_;
};

}  // namespace host
