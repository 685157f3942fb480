/*
 * Turns the words of a command line into either a filled Options or one error text. ParseOptions
 * gives the words to a Parser, whose Run walks them in order and lets One settle each; One moves
 * the shared index on when an option takes further words. Whatever depends on several options
 * waits until the walk is over: Speed then reads the --speed text, and Run refuses combinations
 * that do not fit. The first failure ends the parse, and the options gathered up to then are not
 * handed out. The help text at the end is plain text beside the parser, so the two have to be
 * changed together.
 */
#include "host/session/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "host/lines/host_port.h"
#include "host/lines/line_maps.h"
#include "host/session/backspace_choice.h"
#include "host/record/capture_format.h"

namespace host {

namespace {

// Accepts the text only when all of it is a decimal number that fits an unsigned: from_chars takes
// no sign and no leading blank and reports overflow, and comparing end with the text's end refuses
// a tail. With "12x" it stops at the x and returns false, yet value is already 12, so callers must
// not use value after a false.
bool ParseNumber(const std::string& text, unsigned& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The state of a single parse. It keeps a reference to the caller's words, so they must outlive
// it, and nothing resets index or the flags, so a second parse needs a new Parser.
struct Parser {
    explicit Parser(const std::vector<std::string>& arguments) : args(arguments) {}
    const std::vector<std::string>& args;
    // The word being read. One leaves it on the last word it used, and the loop in Run steps on
    // from there.
    std::size_t index = 0;
    Options options;
    std::string error;
    // Needed because options.line starts as Program: the kind alone cannot tell a given --exec
    // from no line option at all.
    bool lineChosen = false;
    // Set even when the value given equals the default, so --data 8 without --line is still
    // refused, which comparing the settings with their defaults would miss.
    bool serialSettingGiven = false;
    std::string speed;  // --speed: a bit rate, or with --replay the pace

    // The result is false in every case, so a caller can write return Fail(...) or condition ||
    // Fail(...) and pass the failure straight up to Run.
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // The value of an option given as "--name value" or "--name=value".
    bool Value(const std::string& name, const std::string& arg, std::string& value) {
        // For --line=/dev/ttyUSB0 the name has 6 characters, arg[6] is the equals sign and the
        // value starts at 7. A bare --line= gives an empty value and still succeeds, so options
        // that need some text test for that themselves.
        if (arg.size() > name.size() && arg[name.size()] == '=') {
            value = arg.substr(name.size() + 1);
            return true;
        }
        if (index + 1 >= args.size()) return Fail("option " + name + " needs a value");
        // Stepping index here keeps Run from reading the value as an option of its own. The next
        // word is taken as it stands, leading dashes included: --log --hex names a log file
        // "--hex" and does not turn on the hex view.
        value = args[++index];
        return true;
    }

    // A second choice is refused even when it is of the same kind, so --tcp twice fails as --tcp
    // with --line does.
    bool ChooseLine(Options::LineKind kind) {
        if (lineChosen) return Fail("give only one of --exec, --line and --tcp");
        lineChosen = true;
        options.line = kind;
        return true;
    }

    // An empty allowed list means that every number parsed is accepted; --speed uses it that way
    // and tests for 0 afterwards. The setting is written only after the checks, and
    // serialSettingGiven makes Run insist on --line later.
    bool SerialNumber(const std::string& name, const std::string& text, unsigned& out,
                      std::initializer_list<unsigned> allowed) {
        unsigned value;
        if (!ParseNumber(text, value)) return Fail("option " + name + ": not a number: " + text);
        if (allowed.size() != 0) {
            bool found = false;
            for (unsigned a : allowed) found = found || a == value;
            if (!found) return Fail("option " + name + ": unsupported value " + text);
        }
        out = value;
        serialSettingGiven = true;
        return true;
    }

    bool One(const std::string& arg) {
        // Matches the whole name or the name followed by an equals sign, so --modems FILE is not
        // caught by the earlier test for --modem. Options compared with arg == instead take no
        // value: --hex=1 matches none of them and ends as an unknown option.
        auto is = [&arg](const char* name) {
            std::string n(name);
            return arg == n || (arg.rfind(n + "=", 0) == 0);
        };
        std::string value;
        if (arg == "--exec") {
            if (!ChooseLine(Options::LineKind::Program)) return false;
            // Everything after the current word goes to the program unread. With --hex --exec ls
            // -l, index is 1 and the copy starts at 2, giving "ls" and "-l".
            options.program.assign(args.begin() + static_cast<long>(index) + 1, args.end());
            if (options.program.empty()) return Fail("option --exec needs a program");
            // Ends the loop in Run, so that a program's own --tcp or --help is not read as an
            // option here.
            index = args.size();
            return true;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this flag, as it does after the other plain flags, so a wrong
            // word later in the line still gives an error instead of options.
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        if (arg == "--list-devices") {
            options.listDevices = true;
            return true;
        }
        if (arg == "--phonebook") {
            options.phonebook = true;
            return true;
        }
        if (is("--import")) return Value("--import", arg, options.importList);
        if (is("--phonebook-screen")) return Value("--phonebook-screen", arg, options.phonebookScreen);
        if (is("--phonebook-call")) return Value("--phonebook-call", arg, options.phonebookCall);
        // A lone word, alone on the command line: an entry of the directory.
        if (args.size() == 1 && !arg.empty() && arg[0] != '-') {
            // Since the word has to be the only argument, an entry name followed by --hex does not
            // get here and is reported as an unknown option.
            options.entry = arg;
            return true;
        }
        if (arg == "--settings") {
            options.settings = true;
            return true;
        }
        if (arg == "--install-terminfo") {
            options.installTerminfo = true;
            return true;
        }
        if (is("--modem")) return Value("--modem", arg, options.modem);
        if (is("--modems")) return Value("--modems", arg, options.modemsFile);
        // The number is checked as a whole: 9,5551234 passes, while 555H is refused for its H. W,
        // P and T pass in either case.
        if (is("--dial")) {
            if (!Value("--dial", arg, options.dialNumber)) return false;
            // Digits and the dial modifiers only: anything else would be a modem command.
            if (options.dialNumber.empty() ||
                options.dialNumber.find_first_not_of("0123456789*#,;!@WwPpTt+-() ") != std::string::npos)
                return Fail("option --dial wants a telephone number, not " + options.dialNumber);
            return true;
        }
        if (arg == "--telnet") {
            options.telnet = true;
            return true;
        }
        if (is("--user")) {
            if (!Value("--user", arg, options.user)) return false;
            // The bytes are compared as unsigned char so that those from 0x80 up, as in a UTF-8
            // name, count as printable; as signed values they would be negative and fail the test
            // against the blank.
            const bool printable = std::all_of(options.user.begin(), options.user.end(),
                                               [](unsigned char c) { return c > ' ' && c != 0x7F; });
            if (options.user.empty() || options.user.size() > 64 || !printable)
                return Fail(
                    "option --user wants a login name of 1 to 64 characters without blanks or "
                    "control characters");
            return true;
        }
        if (is("--size")) {
            if (!Value("--size", arg, value)) return false;
            options.size = screen_size::Parse(value);
            // Parse gives an empty optional for text it does not accept, and that turns into the
            // failure here.
            return options.size || Fail("option --size wants " + screen_size::Wanted() + ", not " + value);
        }
        if (is("--line")) {
            // The value is fetched before the line is chosen, so a missing value is reported as
            // such, and ChooseLine runs only for an option that has one. --tcp keeps the same
            // order.
            if (!Value("--line", arg, value) || !ChooseLine(Options::LineKind::Serial)) return false;
            options.device = value;
            return true;
        }
        if (is("--tcp")) {
            if (!Value("--tcp", arg, value) || !ChooseLine(Options::LineKind::Tcp)) return false;
            if (!SplitHostPort(value, options.host, options.port))
                return Fail("option --tcp wants HOST:PORT, not " + value);
            return true;
        }
        // Kept as text because its meaning hangs on --replay, which may come later on the command
        // line; Speed reads it once all words are in.
        if (is("--speed")) return Value("--speed", arg, speed);
        if (is("--replay")) {
            if (!Value("--replay", arg, options.replayFile)) return false;
            if (options.replayFile.empty()) return Fail("option --replay needs a file");
            return true;
        }
        if (is("--capture")) {
            if (!Value("--capture", arg, options.captureFile)) return false;
            return !options.captureFile.empty() || Fail("option --capture needs a file");
        }
        if (is("--capture-format")) {
            if (!Value("--capture-format", arg, value)) return false;
            // The parsed format serves only as a check here; what is stored is the word itself.
            if (!ParseCaptureFormat(value))
                return Fail("option --capture-format wants raw, text, stamped or cast, not " + value);
            options.captureFormat = value;
            return true;
        }
        if (arg == "--capture-input") {
            options.captureInput = true;
            return true;
        }
        if (arg == "--hex") {
            options.hexView = true;
            return true;
        }
        if (is("--data")) {
            return Value("--data", arg, value) &&
                   SerialNumber("--data", value, options.serial.dataBits, {5, 6, 7, 8});
        }
        if (is("--stop")) {
            return Value("--stop", arg, value) &&
                   SerialNumber("--stop", value, options.serial.stopBits, {1, 2});
        }
        if (is("--parity")) {
            if (!Value("--parity", arg, value)) return false;
            static const char* const names[] = {"none", "even", "odd", "mark", "space"};
            for (const char* name : names) {
                if (value == name) {
                    // The first letters of the five names all differ, so one letter is enough to
                    // hold the choice: "mark" becomes 'm'.
                    options.serial.parity = name[0];
                    serialSettingGiven = true;
                    return true;
                }
            }
            return Fail("option --parity wants none, even, odd, mark or space, not " + value);
        }
        if (is("--flow")) {
            if (!Value("--flow", arg, value)) return false;
            serialSettingGiven = true;
            if (value == "none")
                options.serial.flow = SerialSettings::Flow::None;
            else if (value == "rtscts")
                options.serial.flow = SerialSettings::Flow::RtsCts;
            else if (value == "xonxoff")
                options.serial.flow = SerialSettings::Flow::XonXoff;
            else
                return Fail("option --flow wants none, rtscts or xonxoff, not " + value);
            return true;
        }
        if (is("--charset")) {
            if (!Value("--charset", arg, value)) return false;
            if (value == "cp437")
                options.charset = Charset::Cp437;
            else if (value == "utf-8" || value == "utf8")
                options.charset = Charset::Utf8;
            else
                return Fail("option --charset wants cp437 or utf-8, not " + value);
            return true;
        }
        if (is("--backspace")) {
            if (!Value("--backspace", arg, value)) return false;
            options.backspace = BackspaceSetting(value);
            // An empty result from BackspaceSetting marks a refused value. It must not be kept,
            // since an empty backspace in Options stands for a choice made by the line.
            if (options.backspace.empty()) return Fail("option --backspace wants del or bs, not " + value);
            return true;
        }
        if (arg == "--reconnect") {
            options.reconnect = true;
            return true;
        }
        if (arg == "--local-echo") {
            options.localEcho = true;
            return true;
        }
        if (is("--imap") || is("--omap")) {
            const bool input = is("--imap");
            // A reference, so Value writes straight into the chosen option. Giving the same option
            // twice replaces the earlier list and does not add to it.
            std::string& list = input ? options.inputMap : options.outputMap;
            if (!Value(input ? "--imap" : "--omap", arg, list)) return false;
            // A trial map, dropped after the check: the list is stored as text, and parsing it
            // here turns a bad name into a command line error with the reason from why.
            LineMap map;
            std::string why;
            return LineMap::Parse(list, map, why) || Fail(std::string("option ") + (input ? "--imap" : "--omap") + ": " + why);
        }
        if (is("--char-delay") || is("--line-delay")) {
            const bool perCharacter = is("--char-delay");
            const char* name = perCharacter ? "--char-delay" : "--line-delay";
            unsigned& delay = perCharacter ? options.charDelayMs : options.lineDelayMs;
            if (!Value(name, arg, value)) return false;
            // ParseNumber writes into the option itself, so a delay of 10001 is stored before it
            // is refused. That does no harm, as a failed parse returns no options.
            if (!ParseNumber(value, delay) || delay > 10000)
                return Fail(std::string("option ") + name + " wants milliseconds from 0 to 10000, not " + value);
            return true;
        }
        if (is("--term")) {
            if (!Value("--term", arg, value)) return false;
            if (value.empty()) return Fail("option --term needs a name");
            options.terminal = value;
            options.terminalGiven = true;
            return true;
        }
        // With --script a.rex x -y --hex the arguments are "x" and "-y", and --hex is read as an
        // option again. Only a word starting with two dashes ends the list, so a script cannot be
        // given such a word as an argument.
        if (is("--script")) {
            if (!Value("--script", arg, options.script)) return false;
            if (options.script.empty()) return Fail("option --script needs a file");
            // Its arguments run up to the next option.
            while (index + 1 < args.size() && args[index + 1].rfind("--", 0) != 0)
                options.scriptArguments.push_back(args[++index]);
            return true;
        }
        if (is("--ini")) return Value("--ini", arg, options.iniFile);
        if (is("--log")) return Value("--log", arg, options.logFile);
        if (is("--download-dir")) return Value("--download-dir", arg, options.downloadDir);
        if (is("--priority")) {
            unsigned v;
            if (!Value("--priority", arg, value)) return false;
            if (!ParseNumber(value, v)) return Fail("option --priority: not a number: " + value);
            // The hundreds are the class and the rest is the delta: 231 is class 2 with delta 31
            // and passes, 232 fails on the delta, and 99 and 500 fail on the class.
            if (v / 100 < 1 || v / 100 > 4 || v % 100 > 31)
                return Fail("option --priority wants class * 100 + delta, class 1 to 4, delta 0 to 31");
            options.priority = v;
            return true;
        }
        return Fail("unknown option " + arg + " (see --help)");
    }

    // --speed: the replay's pace with --replay, else the serial line's bit rate.
    bool Speed() {
        if (speed.empty()) return true;
        if (!options.replayFile.empty()) {
            char* end = nullptr;
            const double pace = std::strtod(speed.c_str(), &end);
            // strtod also reads "inf" and "nan". The isfinite test is what stops nan, because both
            // range comparisons are false for it. The test on *end refuses a tail, as in "2x".
            if (end == speed.c_str() || *end != '\0' || !std::isfinite(pace) || pace < 0 || pace > 1e6)
                return Fail("option --speed with --replay wants how many times faster (0: at once), not " + speed);
            options.replaySpeed = pace;
            // Returning before SerialNumber leaves serialSettingGiven unset; otherwise --replay
            // FILE --speed 2 would be refused at the end of Run for lack of --line.
            return true;
        }
        if (!SerialNumber("--speed", speed, options.serial.speed, {})) return false;
        // SerialNumber was given no list of allowed values, so 0 gets through it and has to be
        // caught here.
        return options.serial.speed > 0 || Fail("option --speed: the bit rate must be above 0");
    }

    bool Run() {
        for (; index < args.size(); ++index) {
            if (!One(args[index])) return false;
        }
        // Has to come after the loop, when replayFile is known, and before the checks below, since
        // a bit rate sets serialSettingGiven for the last of them.
        if (!Speed()) return false;
        if (!options.replayFile.empty()) {
            // A replay leaves options.line at Program, so the checks further down also refuse
            // --telnet, --modem, --reconnect and the serial settings beside --replay.
            if (lineChosen) return Fail("give only one of --exec, --line, --tcp and --replay");
            if (!options.script.empty() || options.terminal == NoTerminal)
                return Fail("--replay plays a capture on a terminal: no --script, no --term none");
            if (!options.captureFile.empty()) return Fail("--replay records nothing: no --capture");
        }
        // From here on the checks look at the finished options, so the order of words does not
        // matter: --telnet may stand before its --tcp.
        if (options.telnet && options.line != Options::LineKind::Tcp) return Fail("--telnet needs --tcp");
        if (!options.user.empty() && !options.telnet) return Fail("--user needs --telnet");
        if (!options.modem.empty() && options.line != Options::LineKind::Serial)
            return Fail("--modem needs --line");
        // True when exactly one of the two is empty, so either both are given or neither is.
        if (options.modem.empty() != options.dialNumber.empty())
            return Fail("--modem and --dial go together");
        if (!options.modemsFile.empty() && options.modem.empty()) return Fail("--modems needs --modem");
        if (!options.importList.empty() && !options.phonebook) return Fail("--import needs --phonebook");
        if (options.reconnect && options.line != Options::LineKind::Serial)
            return Fail("--reconnect needs --line");
        if (serialSettingGiven && options.line != Options::LineKind::Serial)
            return Fail("--speed, --data, --parity, --stop and --flow need --line");
        return true;
    }
};

}  // namespace

// Exactly one side of the result is filled: options on success, otherwise error with the first
// failure met. Callers test options before they use it.
OptionsResult ParseOptions(const std::vector<std::string>& args) {
    Parser parser(args);
    OptionsResult result;
    if (parser.Run())
        result.options = std::move(parser.options);
    else
        result.error = parser.error;
    return result;
}

// Returns one string constant joined from the pieces below, which the caller must not free. The
// defaults named in it, such as 115200 and 8 data bits, repeat the initial values in
// SerialSettings and Options and have to change with them. --phonebook-screen and --phonebook-call
// are accepted by the parser but not listed, as they are for internal use.
const char* OptionsUsage() {
    return "usage: kaltrix [options] [--exec PROGRAM [ARGUMENT...]]\n"
           "Line (one of; the default is your $SHELL on a pseudo-terminal):\n"
           "  --exec PROGRAM [ARG...]  run PROGRAM on a pseudo-terminal; every word after\n"
           "                           --exec belongs to it, so --exec comes last\n"
           "  --line DEVICE            a serial device, e.g. /dev/ttyUSB0, with\n"
           "    --speed N              bit rate (115200)\n"
           "    --data 5|6|7|8         data bits (8)\n"
           "    --parity none|even|odd|mark|space   (none)\n"
           "    --stop 1|2             stop bits (1)\n"
           "    --flow none|rtscts|xonxoff          flow control (none)\n"
           "    --reconnect            keep the session when the device goes and open it\n"
           "                           again when it comes back (a USB adapter unplugged)\n"
           "    --modem NAME --dial NUMBER  dial NUMBER with the modem record NAME first\n"
           "    --modems FILE          the modem list (the install directory's modem.lst)\n"
           "Or: kaltrix --phonebook [--import SYNCTERM.LST]   the dialing directory\n"
           "    kaltrix NAME                                  call its entry NAME (or a\n"
           "                                                  unique start of the name)\n"
           "  --list-devices           list the serial devices (with their stable\n"
           "                           /dev/serial/by-id names) and end\n"
           "  --tcp HOST:PORT          a TCP connection\n"
           "    --telnet               speak the telnet protocol on it: the terminal's\n"
           "                           type and size are told to a server that asks\n"
           "    --user NAME            and this login name (NEW-ENVIRON USER)\n"
           "  --charset cp437|utf-8    what the line speaks (a program: your locale's;\n"
           "                           serial and TCP: cp437)\n"
           "What goes between the line and the terminal (any line):\n"
           "  --local-echo             show what you type, for a line that echoes nothing\n"
           "  --imap LIST, --omap LIST change received (imap) or sent (omap) characters:\n"
           "                           crlf, crcrlf, igncr, lfcr, lfcrlf, ignlf, bsdel,\n"
           "                           delbs, comma-separated\n"
           "  --char-delay MS          wait MS after each character sent (slow equipment)\n"
           "  --line-delay MS          and MS more after each line end\n"
           "Terminal and host:\n"
           "  --backspace del|bs       what Backspace sends in a text-mode terminal\n"
           "                           (program and telnet lines: del; others: the\n"
           "                           key map's, bs for ANSI-BBS)\n"
           "  --term NAME              terminal program (viovtterm; pmvtterm when started\n"
           "                           without a terminal and a display is there): a\n"
           "                           display name of comm.ini's Terminals or one built\n"
           "                           in (\"VIO VT100\", \"VIO ANSI\", \"PM VT100\",\n"
           "                           \"PM ANSI\"), a program beside kaltrix or on PATH, or\n"
           "                           none: no terminal at all, for a script that runs\n"
           "                           on the line unattended; without --script the\n"
           "                           line is only opened and closed (a board answers:\n"
           "                           exit code 0)\n"
           "  --size ROWSxCOLS|auto    a text-mode terminal's screen: auto takes the\n"
           "                           window's size and follows it (at least 24x80);\n"
           "                           default comm.ini's ScreenSize, else auto for\n"
           "                           VT100 and 25x80 for ANSI-BBS\n"
           "  --script FILE [ARG...]   run the REXX script FILE with the words up to the\n"
           "                           next option once the line is open; with --term none\n"
           "                           kaltrix ends with the script's return code\n"
           "  --ini FILE               comm.ini to read, which must exist (./comm.ini,\n"
           "                           else beside kaltrix)\n"
           "  --log FILE               keep the host's log here (default: the session\n"
           "                           directory, removed at exit)\n"
           "  --download-dir DIR       where downloads go (default: comm.ini's DownloadLoc,\n"
           "                           else your download directory, XDG_DOWNLOAD_DIR or\n"
           "                           ~/Downloads, made private when missing)\n"
           "  --priority V             set the terminal's write-thread priority (class V/100,\n"
           "                           delta V%100)\n"
           "Session record:\n"
           "  --capture FILE           capture the session into FILE from the start (a raw,\n"
           "                           text or stamped capture adds to FILE; a cast needs a\n"
           "                           new one); Ctrl+] c starts and stops one on a text-mode\n"
           "                           terminal\n"
           "  --capture-format raw|text|stamped|cast  what a capture holds: the line's\n"
           "                           bytes, the screen's lines as text, each line after its\n"
           "                           local time, or an asciicast v2 recording (default: by\n"
           "                           the file's extension, .raw or .cast, else comm.ini's\n"
           "                           CaptureFormat, else text)\n"
           "  --capture-input          a cast records what you type too (passwords as well)\n"
           "  --hex                    start the text-mode terminal in its hex view of the\n"
           "                           line (Ctrl+] x switches)\n"
           "  --replay FILE [--speed N]  play a cast or raw capture through the terminal at\n"
           "                           its recorded pace, N times faster (0: at once; a raw\n"
           "                           file at 960 characters a second); Space pauses, q stops\n"
           "  --settings               edit the protocol modules' settings in a window and\n"
           "                           save them in comm.ini (without a display: list them)\n"
           "  --install-terminfo       copy the terminals' terminfo entries into\n"
           "                           ~/.terminfo (for a build tree; an installed suite\n"
           "                           has them in share/terminfo)\n"
           "  --version                print the version\n";
}

}  // namespace host
