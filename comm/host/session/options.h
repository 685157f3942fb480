// The command line of kaltrix: which line to open (a program on a pseudo-
// terminal, a serial device or a TCP host), which terminal program to start,
// and where the host keeps its log. Parse() never exits or prints; main does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/screen_size.h"

namespace host {

struct SerialSettings {
    unsigned speed = 115200;
    unsigned dataBits = 8;
    char parity = 'n';  // n, e, o, m, s
    unsigned stopBits = 1;
    enum class Flow { None, RtsCts, XonXoff } flow = Flow::None;
};

// What the line speaks; the terminal's side is always code page 437.
enum class Charset { Cp437, Utf8 };

struct Options {
    enum class LineKind { Program, Serial, Tcp } line = LineKind::Program;
    std::vector<std::string> program;  // --exec words; empty = the user's shell
    std::string device;                // --line
    SerialSettings serial;
    std::string host;  // --tcp HOST:PORT
    std::string port;
    bool telnet = false;
    std::string user;                // --user: the login name a telnet server that asks is told; empty = none
    std::optional<Charset> charset;  // --charset; unset = the line's default
    std::string backspace;           // --backspace: "DEL" or "BS"; empty = by the line (backspace_choice.h)
    std::string terminal = "viovtterm";
    bool terminalGiven = false;  // --term; otherwise main picks DefaultTerminal()
    std::optional<screen_size::Choice> size;  // --size; unset = "ScreenSize", else the terminal's own
    std::string script;          // --script FILE: run when the line is open
    std::vector<std::string> scriptArguments;
    std::string iniFile;               // empty = comm.ini here, else beside kaltrix
    std::string logFile;               // empty = kaltrix.log in the session directory
    std::string downloadDir;           // --download-dir; empty = DownloadLoc, else the current one
    std::optional<unsigned> priority;  // sent as TM_SET_PRIORITY once connected
    std::string modem;                 // --modem: a record of the modem list, dialed on --line
    std::string dialNumber;            // --dial
    std::string modemsFile;            // --modems; empty = the install directory's modem.lst
    // What the user asked for the line's characters, on every kind of line.
    std::string inputMap;   // --imap: LineMap names, comma-separated
    std::string outputMap;  // --omap
    bool localEcho = false;    // --local-echo
    bool reconnect = false;    // --reconnect: a serial device that goes is waited for
    unsigned charDelayMs = 0;  // --char-delay: after each character sent
    unsigned lineDelayMs = 0;  // --line-delay: after each CR or LF sent
    bool help = false;
    bool version = false;
    bool listDevices = false;  // --list-devices: the serial devices, no session
    bool phonebook = false;    // --phonebook: the dialing directory
    std::string importList;    // --phonebook --import FILE: a SyncTERM list into it
    std::string entry;         // a lone word: the directory's entry to call
    std::string phonebookScreen;  // --phonebook-screen FILE: the directory's screen alone (internal)
    std::string phonebookCall;    // --phonebook-call NAME: a call beside a session (internal, DirectoryCalls)
    std::string callReport;       // $KALTRIX_CALL_REPORT: where a call from the directory reports
    bool settings = false;  // --settings: the protocol modules' settings, no session
    bool installTerminfo = false;  // --install-terminfo: our terminfo entries into ~/.terminfo, no session
    // The session record.
    std::string captureFile;                    // --capture FILE: from the start
    std::optional<std::string> captureFormat;   // --capture-format raw|text|stamped|cast
    bool captureInput = false;                  // --capture-input: a cast records what is sent
    bool hexView = false;                       // --hex: the terminal starts in its hex view
    std::string replayFile;                     // --replay FILE: the line is a capture played back
    double replaySpeed = 1;                     // --speed with --replay: times the recorded pace; 0 = at once
};

// --term none: no terminal program, the line is a script's alone.
inline constexpr char NoTerminal[] = "none";

struct OptionsResult {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

OptionsResult ParseOptions(const std::vector<std::string>& args);

// The usage text printed by --help.
const char* OptionsUsage();

}  // namespace host
