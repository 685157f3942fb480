/*
 * Runs one session from start to end: it opens the line, starts the terminal program and serves
 * both, with scripts, captures and transfers, from a single poll loop. Start prepares things in an
 * order that later steps rely on; Loop then repeats Step, which connects pipes, waits, serves what
 * is ready and checks the deadlines. The phase says what is still relayed: Running while the line
 * lives, Draining while the terminal takes its last bytes, then Holding or Closing, and Done.
 * During a transfer the line belongs to the module, and EndTransfer takes it back. Finish takes
 * everything down again, whether Start succeeded or not.
 */
#include "host/session/session.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "corelib/profile.h"
#include "host/dialing/phonebook.h"
#include "host/lines/host_port.h"
#include "host/lines/line_controls.h"
#include "host/session/backspace_choice.h"
#include "host/session/gui.h"
#include "host/lines/line_charset.h"
#include "host/lines/line_program_environment.h"
#include "host/lines/pty_line.h"
#include "host/lines/serial_line.h"
#include "host/lines/tcp_line.h"
#include "host/session/session_profile.h"
#include "host/session/terminal_program.h"
#include "host/record/replay_file.h"
#include "host/transfers/transfer_choice.h"
#include "host/transfers/transfer_tail.h"
#include "shared/line_kind.h"

namespace host {

namespace {

// How long a terminal gets to take the last bytes of a closed line, and then
// to close after TM_CLOSE; it reads its message pipe only every half second.
constexpr auto DrainTime = std::chrono::seconds(5);
constexpr auto CloseTime = std::chrono::seconds(5);
// How long a script's last words may wait for the program on the line to
// read them: long enough for a loaded machine, short for a program that
// never reads.
constexpr auto TakeTime = std::chrono::seconds(5);
// How long CheckDeadlines doubts a count of 0 untaken bytes when it has not yet seen a higher one.
constexpr auto SettleTime = std::chrono::milliseconds(500);
// How often an unconnected pipe is looked at again.
// How often the state of a running transfer goes to the terminal.
constexpr auto TransferStatusEvery = std::chrono::milliseconds(500);
// The application of comm.ini that holds the session's keys.
constexpr const char* ServerApp = "ComServer";

// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
// looked up gives false.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TransferLine::Setup::Kind TransferLineKind(Options::LineKind line) {
    switch (line) {
        case Options::LineKind::Program:
            return TransferLine::Setup::Kind::ProgramMaster;
        case Options::LineKind::Serial:
            return TransferLine::Setup::Kind::Device;
        case Options::LineKind::Tcp:
            break;
    }
    return TransferLine::Setup::Kind::Socket;
}

// What a protocol module is told of the line.
uint16_t ModuleLineKind(Options::LineKind line) {
    switch (line) {
        case Options::LineKind::Program:
            return LINE_KIND_PROGRAM;
        case Options::LineKind::Serial:
            return LINE_KIND_SERIAL;
        case Options::LineKind::Tcp:
            break;
    }
    return LINE_KIND_TCP;
}

}  // namespace

// For a replay a character set the user named comes first, and otherwise the start of the file
// decides. The relay is built with charset_ and the messages with log_, so the class must declare
// charset_ before relay_ and log_ before messages_.
Session::Session(const Options& options)
    : options_(options),
      charset_(options.replayFile.empty() ? LineCharset(options)
                                          : options.charset.value_or(ReplayFile::StartsAsUtf8(options.replayFile)
                                                                         ? Charset::Utf8
                                                                         : Charset::Cp437)),
      messages_(log_, options.priority),
      relay_(options.telnet, charset_, Treatment(options)),
      emulation_(EmulationOf(options.terminal)),
      noTerminal_(options.terminal == NoTerminal) {}

// Run has normally called Finish already, so its steps must bear being done twice.
Session::~Session() { Finish(); }

// The options were checked when they were read: the maps parse.
LineTreatment Session::Treatment(const Options& options) {
    LineTreatment treatment;
    std::string unused;
    LineMap::Parse(options.inputMap, treatment.input, unused);
    LineMap::Parse(options.outputMap, treatment.output, unused);
    treatment.localEcho = options.localEcho;
    treatment.pacing = OutputPacing(std::chrono::milliseconds(options.charDelayMs),
                                    std::chrono::milliseconds(options.lineDelayMs));
    return treatment;
}

int Session::Run() {
    if (Start()) Loop();
    // The script's code has to be fetched before Finish, which destroys scripts_.
    std::optional<int> scriptCode = scripts_ ? scripts_->CommandLineScriptCode() : std::nullopt;
    Finish();
    // A failure outranks the script: the exit code is 1 even if the script returned 0. With a
    // terminal the script's code is not passed on.
    if (!failure_.empty()) return 1;
    return noTerminal_ && scriptCode ? *scriptCode : 0;
}

// Tells whether a text-mode terminal was started and did not end cleanly, in which case its screen
// settings may still be in force. A Pid() of 0 or less rules out one that never ran.
bool Session::ScreenLeftTakenOver() const {
    return textModeTerminal_ && terminal_.Pid() > 0 && !terminal_.ExitedCleanly();
}

void Session::Fail(const std::string& message) {
    log_.Write(message);
    // The first failure is the one kept and reported to the caller; later ones, which may just
    // follow from it, go to the log alone.
    if (failure_.empty()) {
        failure_ = message;
        ReportCall("failed " + message);
    }
}

// The dialing directory that started this call hears whether it connected
// and how it failed (one line each), through the file it named.
void Session::ReportCall(const std::string& line) {
    if (options_.callReport.empty()) return;
    // The file is opened to append and closed again for each line, so earlier lines stay and a
    // reader sees the new one at once. A report that cannot be written does not fail the call.
    std::FILE* report = std::fopen(options_.callReport.c_str(), "a");
    if (!report) return;
    std::fprintf(report, "%s\n", line.c_str());
    std::fclose(report);
}

// The profile, the modem list, the terminal program, the script and the download directory are
// checked before the line is opened, so a wrong option is told before a number is dialed or a
// program started. On false the reason has gone to Fail, and Run still calls Finish to clear up
// what was made so far.
bool Session::Start() {
    std::string error;
    std::optional<TerminalEntry> terminal;
    // A profile that may not be believed stops every session, with or
    // without a terminal.
    const corelib::ProfileLayers profile = FindProfile(options_.iniFile, error);
    // A filled error is the sign of failure here, as the layers are returned either way.
    if (!error.empty()) {
        Fail(error);
        return false;
    }
    const std::string moduleDirectory = ModuleDirectory();
    const std::vector<std::string> moduleLibraries = TrustedModuleLibraries(moduleDirectory, error);
    if (!error.empty()) {
        Fail(error);
        return false;
    }
    std::string modemList;
    // The list is looked for only when a modem was named; it is then needed, so an empty path ends
    // the start.
    if (!options_.modem.empty() && (modemList = setup::FindModemList(options_.modemsFile, error)).empty()) {
        Fail(error);
        return false;
    }
    if (!noTerminal_) {
        terminal = FindTerminalProgram(options_.terminal, profile, error);
        if (!terminal) {
            Fail(error);
            return false;
        }
        terminalName_ = options_.terminal;
        textModeTerminal_ = terminal->kind == TerminalEntry::TextMode;
    }
    if (!options_.script.empty() && access(options_.script.c_str(), R_OK) != 0) {
        Fail("cannot read the script " + options_.script + ": " + strerror(errno));
        return false;
    }
    if (std::string refusal = corelib::UntrustedSettingsReason(options_.script); !refusal.empty()) {
        Fail(refusal);
        return false;
    }
    if (!options_.downloadDir.empty() && !IsDirectory(options_.downloadDir)) {
        Fail("the download directory " + options_.downloadDir + " is not a directory");
        return false;
    }
    // From here ProfileText reads the profile; earlier it would have returned its fallbacks.
    profile_ = std::make_unique<ProfileFile>(profile, 1);
    phonebook_ = PhonebookPath(ProfileText("DialDirLoc", ""));
    // The screen comes before the line, because OpenLine starts a program with the size and
    // terminal type chosen here, and the telnet layer must know them before the server asks.
    ChooseScreen();
    if (!(line_ = OpenLine())) return false;
    if (!options_.modem.empty() && !DialModem(modemList)) return false;
    // With a modem the line counts as open only once the call has been answered, so the report
    // does not say connected for a failed dial.
    lineOpen_ = true;
    ReportCall("connected");
    if (!directory_.Create(error)) {
        Fail(error);
        return false;
    }
    logs_.emplace(directory_.Path());
    std::string logPath = options_.logFile.empty() ? logs_->HostLog() : options_.logFile;
    // Only a log the user named is worth failing for; without the default one the session goes on.
    if (!log_.Open(logPath) && !options_.logFile.empty()) {
        Fail("cannot write the log " + logPath + ": " + strerror(errno));
        return false;
    }
    log_.Write(std::string("the line speaks ") + (charset_ == Charset::Utf8 ? "UTF-8" : "code page 437"));
    if (!directory_.Refusal().empty())
        log_.Write(directory_.Refusal() + "; the session directory is " + directory_.Path());
    if (!logs_->Refusal().empty())
        log_.Write(logs_->Refusal() + "; the logs stay in the session directory, which goes at the end");
    if (!screenWarning_.empty()) log_.Write(screenWarning_);
    // Kept for EnsureModules, which beside a text-mode terminal may not load the modules until
    // much later.
    moduleDirectory_ = moduleDirectory;
    moduleLibraries_ = moduleLibraries;
    // Beside a windowed terminal the host's windows are there from the start
    // (the REXX control, the transfers' status windows), and an unattended
    // session's log names its modules at once; beside a text-mode terminal
    // they come with the first transfer or protocol menu.
    if (!textModeTerminal_) EnsureModules();
    // A replay has no sender at its far end, so a trigger recorded in it is shown like other
    // bytes.
    if (!replay_) WatchForDownloads();
    // The record must exist before the callbacks below are set, as they use record_ without a
    // check.
    if (!StartRecord()) return false;
    if (noTerminal_) {
        StartScripts();
        return true;
    }
    // corelib finds the session's pipes through this, as the terminal will.
    setenv("KALTRIX_PIPE_DIR", directory_.Path().c_str(), 1);
    if (!data_.Create(error) || !messages_.Create(error)) {
        Fail(error);
        return false;
    }
    // line_ is null while a serial device is away, hence the check; the relay and the record hear
    // the new size in either case.
    messages_.onSize = [this](unsigned rows, unsigned columns) {
        if (line_) line_->SetWindowSize(rows, columns);
        relay_.TerminalResized(rows, columns);
        record_->Resized(rows, columns);
    };
    messages_.onQueryProtocols = [this](std::uint32_t direction) { OfferProtocols(direction); };
    messages_.onTerminalWindow = [this](std::uint32_t window) {
        if (Gui* gui = Toolkit()) gui->SetOwnerWindow(window);
    };
    messages_.onLineControl = [this](std::uint32_t control, std::string text) { HandleLineControl(control, text); };
    messages_.onStartTransfer = [this](transfer_records::TransferStartRecord request) {
        StartRequestedTransfer(std::move(request));
    };
    messages_.onQueryCapture = [this] {
        messages_.SendCaptureName(record_->Capturing(),
                                  record_->Capturing() ? record_->CaptureFile() : record_->DefaultCaptureName());
    };
    messages_.onCapture = [this](bool start, std::string file) { CaptureRequest(start, file, std::nullopt); };
    messages_.onHexView = [this](bool on) {
        log_.Write(on ? "the terminal shows its hex view" : "the terminal shows its screen again");
        record_->SetHexView(on);
    };
    // Without these keys a break lasts 250 ms and a DTR pulse 100 ms.
    lineControls_ = LineControlService({ProfileMilliseconds("BreakLength", 250), ProfileMilliseconds("DtrPulseLength", 100)});
    // Made before the terminal starts, since the phonebook callbacks use it unchecked.
    phonebookRequests_ = std::make_unique<PhonebookRequests>(phonebook_, options_.iniFile, messages_, log_);
    messages_.onQueryPhonebook = [this] { phonebookRequests_->SendList(); };
    messages_.onSavePhonebookEntry = [this](std::string oldName, phonebook_records::EntryRecord entry) {
        phonebookRequests_->Save(oldName, entry);
    };
    messages_.onDeletePhonebookEntry = [this](std::string name) { phonebookRequests_->Delete(name); };
    messages_.onCallPhonebookEntry = [this](std::string name) { phonebookRequests_->Call(name); };
    // The terminal is started once its pipes exist and the callbacks are in place, so its first
    // messages find someone to take them.
    if (!StartTerminal(terminal->program)) return false;
    StartScripts();
    return true;
}

void Session::StartScripts() {
    std::string scriptLog =
        options_.logFile.empty() ? logs_->ScriptLog() : options_.logFile + ".script";
    // The first function tells the scripts whether their text can reach the line now: it must be
    // open, still writable and in the Running phase. The second carries their line requests along
    // the same way as the terminal's.
    scripts_ = std::make_unique<SessionScripts>(SessionScripts::Setup{
        options_, log_, relay_, messages_, scriptLog, ProfileText("ScriptFileLoc", ""), phonebook_, textModeTerminal_,
        [this] { return lineOpen_ && lineWritable_ && phase_ == Phase::Running; },
        [this](const LineRequest& request) { return ControlLine(request); }});
    scripts_->StartCommandLineScript();
}

// Returns the replay, if a file was named, or else the line of the chosen kind; on null the reason
// has already gone to Fail, so the caller just stops.
std::unique_ptr<Line> Session::OpenLine() {
    std::string error;
    std::unique_ptr<Line> line;
    if (!options_.replayFile.empty()) {
        std::unique_ptr<ReplayFile> file = ReplayFile::Read(options_.replayFile, error);
        std::unique_ptr<ReplayLine> replay = file ? ReplayLine::Open(std::move(file), options_.replaySpeed, error) : nullptr;
        if (!replay) {
            Fail(error);
            return nullptr;
        }
        // replay_ only points into the object that line_ comes to own, so it holds good no longer
        // than line_ does.
        replay_ = replay.get();
        return replay;
    }
    switch (options_.line) {
        case Options::LineKind::Program: {
            std::vector<std::string> argv = options_.program;
            if (argv.empty()) {
                // No program named means the user's shell, and /bin/sh when SHELL is unset or
                // empty.
                const char* shell = std::getenv("SHELL");
                argv.push_back(shell && *shell ? shell : "/bin/sh");
            }
            line =
                PtyLine::Start(argv, {TermFor(emulation_, argv), screen_.first.rows, screen_.first.columns},
                               LineProgramEnvironment(charset_), error);
            break;
        }
        case Options::LineKind::Serial:
            line = SerialLine::Open(options_.device, options_.serial, error);
            break;
        case Options::LineKind::Tcp:
            line = TcpLine::Connect(options_.host, options_.port, error);
            break;
    }
    if (!line) Fail(error);
    return line;
}

// Dials over the open line and returns false after Fail if the modem is not in the list or the
// call does not connect.
bool Session::DialModem(const std::string& list) {
    std::string error;
    std::optional<setup::ModemRecord> modem = setup::FindModem(list, options_.modem, error);
    if (!modem) {
        Fail(error);
        return false;
    }
    ModemDialer::Result result = ModemDialer(*line_, signals_.Descriptor()).Dial(*modem, options_.dialNumber);
    if (!result.connected) {
        Fail(result.failure);
        return false;
    }
    // Set only after a connection, since modem_ is what makes Finish hang up.
    modem_ = std::move(modem);
    return true;
}

// The screen size comes from the option or the profile, and the telnet layer, if on, is given it
// with the terminal types and the user's name. A warning is kept in screenWarning_ until the log
// is open.
void Session::ChooseScreen() {
    screen_ = ChooseTerminalScreen(options_.size, ProfileText("ScreenSize", ""), emulation_,
                                   !noTerminal_ && textModeTerminal_, screenWarning_);
    if (TelnetFilter* telnet = relay_.Telnet())
        telnet->Introduce(
            {NamesOf(emulation_).telnetTypes, options_.user, screen_.first.rows, screen_.first.columns});
}

// Starts the terminal with what it needs to find the session: the size as arguments for the
// suite's own text-mode terminals, the rest in its environment.
bool Session::StartTerminal(const std::string& program) {
    ChildProcess::Setup setup;
    setup.argv = {program};
    // The suite's text-mode terminals size their screen as the line was sized.
    if (textModeTerminal_ && IsTextModeTerminalOfTheSuite(program))
        setup.argv.insert(setup.argv.end(), {"--size", screen_size::Spelled(screen_.choice)});
    // The character set named here must be the one the relay was built with: the terminal encodes
    // keys and pastes itself, and the relay passes them on without encoding them again.
    setup.environment = {"KALTRIX_PIPE_DIR=" + directory_.Path(),
                         std::string("KALTRIX_LINE_CHARSET=") + (charset_ == Charset::Utf8 ? "UTF-8" : "CP437")};
    const char* lineKind = options_.line == Options::LineKind::Program  ? line_kind::Program
                           : options_.line == Options::LineKind::Serial ? line_kind::Serial
                                                                        : line_kind::Tcp;
    setup.environment.push_back(std::string(line_kind::Variable) + "=" + lineKind);
    if (std::string backspace = BackspaceFor(options_, std::getenv(BackspaceVariable)); !backspace.empty())
        setup.environment.push_back(std::string(BackspaceVariable) + "=" + backspace);
    // Where the session's logs are, for the terminal's help.
    setup.environment.push_back("KALTRIX_LOG_DIR=" +
                                (options_.logFile.empty() ? logs_->Directory() : options_.logFile));
    if (options_.hexView) setup.environment.push_back(std::string(HexViewVariable) + "=1");
    if (int rc = terminal_.Spawn(setup); rc != 0) {
        Fail("cannot start the terminal program " + program + ": " + strerror(rc));
        return false;
    }
    log_.Write("terminal program " + program + " started, process " + std::to_string(terminal_.Pid()));
    // The suite's text-mode terminals draw nothing without a terminal on
    // standard output (kaltrix | tee), and the session would look hung; the
    // screen is not drawn, so this line stays in sight.
    const std::string name = program.substr(program.find_last_of('/') + 1);
    // For a program without a slash find_last_of gives npos, and npos + 1 is 0, so the whole text
    // is taken as the name.
    if ((name == "viovtterm" || name == "viobbsterm") && !isatty(STDOUT_FILENO)) {
        const char* why = "standard output is not a terminal (a pipe or a file), so the text-mode terminal draws "
                          "nothing; keys still go to the line. Run kaltrix with its output on a terminal, or use "
                          "--term pmvtterm on a display";
        log_.Write(why);
        std::fprintf(stderr, "kaltrix: %s.\n", why);
    }
    return true;
}

void Session::Loop() {
    while (phase_ != Phase::Done) Step();
}

// One turn of the loop. Signals are looked at first because they may end the session; the
// deadlines come last, so they judge what is left after this turn's reading and writing.
void Session::Step() {
    ConnectPipes();
    pollfd fds[PollCount];
    FillPollSet(fds);
    // An interrupted poll is no failure: the entries still have the zero revents that FillPollSet
    // gave them, so the turn goes on as if nothing were ready.
    if (poll(fds, PollCount, PollTimeout()) < 0 && errno != EINTR) {
        Fail(std::string("poll failed: ") + strerror(errno));
        phase_ = Phase::Done;
        return;
    }
    if (fds[PollSignals].revents) HandleSignals();
    if (phase_ == Phase::Done) return;
    ServiceLine(fds[PollLine]);
    ServiceData(fds[PollData]);
    ServiceMessages(fds[PollMessages]);
    ServiceScript(fds[PollScript]);
    ServiceModemInputs(fds[PollModemInputs]);
    ServiceCapture(fds[PollCapture]);
    if (record_) record_->FlushHexView();
    if (fds[PollTransfer].revents) EndTransfer();
    relay_.EndQuietTransferTail();
    if (fds[PollCalls].revents) phonebookRequests_->ServiceCalls();
    SendTransferStatus();
    // A trigger found by this turn's reading starts its download here. Until then the relay does
    // not ask for the line, so no more of the transfer can reach the screen.
    if (std::optional<std::string> protocol = relay_.TakeDownload())
        StartAutomaticDownload(std::move(*protocol));
    CheckDeadlines();
}

// Serves scripts and the terminal alike. A capture request goes to the record and works without a
// line; the others go to the line controls, and their result is logged, shown by a connected
// terminal and returned.
LineReply Session::ControlLine(const LineRequest& request) {
    using Action = LineRequest::Action;
    if (request.action == Action::StartCapture || request.action == Action::StopCapture) {
        SessionRecord::Outcome outcome =
            CaptureRequest(request.action == Action::StartCapture, request.captureFile,
                           request.captureFormat.empty() ? std::nullopt : ParseCaptureFormat(request.captureFormat));
        return {outcome.done, outcome.line, outcome.done ? "1" : "0"};
    }
    // What was sent before the request goes first, as far as the line takes it.
    if (line_ && lineOpen_ && !transfer_) relay_.WriteLine(*line_);
    // The service gets no line while a transfer is using it, nor while a device is away and line_
    // is null.
    LineReply reply = lineControls_.Carry(transfer_ ? nullptr : line_.get(), request);
    log_.Write("line control: " + reply.status);
    if (messages_.Connected()) messages_.SendLineState(reply.status, false);
    return reply;
}

// Turns the terminal's control number into the request that scripts make too, so both take the
// same way through ControlLine. An unknown number is logged and otherwise ignored.
void Session::HandleLineControl(std::uint32_t control, const std::string& text) {
    using Action = LineRequest::Action;
    LineRequest request;
    switch (control) {
        case LINE_BREAK: request.action = Action::Break; break;
        case LINE_TOGGLE_DTR: request.action = Action::ToggleDtr; break;
        case LINE_TOGGLE_RTS: request.action = Action::ToggleRts; break;
        case LINE_PULSE_DTR: request.action = Action::PulseDtr; break;
        case LINE_SHOW_STATE: request.action = Action::ShowState; break;
        case LINE_SET_SERIAL:
            request.action = Action::SetSerial;
            request.serial = text;
            break;
        default:
            log_.Write("message pipe: line control " + std::to_string(control) + " ignored");
            return;
    }
    ControlLine(request);
}

// Makes the record in each session, because the hex view and later capture requests need it too; a
// capture starts here only if a file was named.
bool Session::StartRecord() {
    SessionRecord::Setup setup;
    setup.lineIsUtf8 = charset_ == Charset::Utf8;
    setup.terminalType = NamesOf(emulation_).ownEntry;
    setup.rows = screen_.first.rows;
    setup.columns = screen_.first.columns;
    setup.logDirectory = ProfileText("LogLoc", "");
    const std::optional<std::string> defaultFormat =
        options_.captureFormat ? options_.captureFormat : std::optional<std::string>(ProfileText("CaptureFormat", ""));
    // The command line's format goes before the profile's. A word that is not a format is logged
    // and does not stop the session, while an empty one passes in silence.
    if (std::optional<CaptureFormat> format = ParseCaptureFormat(*defaultFormat))
        setup.defaultFormat = *format;
    else if (!defaultFormat->empty())
        log_.Write("\"CaptureFormat\" wants raw, text, stamped or cast, not " + *defaultFormat + "; text holds");
    setup.recordInput = options_.captureInput;
    setup.sendHex = [this](const PipeMessage& record) { return messages_.SendIfRoom(record); };
    record_ = std::make_unique<SessionRecord>(std::move(setup));
    // The relay keeps a bare pointer to the record, so the record must stay until Finish has taken
    // the tap away.
    relay_.SetTap(record_.get());
    if (options_.hexView && !noTerminal_ && !textModeTerminal_) {
        Fail("--hex needs a text-mode terminal (the hex view is Ctrl+] x there)");
        return false;
    }
    record_->SetHexView(options_.hexView);
    if (options_.captureFile.empty()) return true;
    const SessionRecord::Outcome outcome = record_->StartCapture(
        options_.captureFile, options_.captureFormat ? ParseCaptureFormat(*options_.captureFormat) : std::nullopt, false);
    // A capture that was asked for at the start and cannot be written ends the session; one asked
    // for later just has its failure told.
    if (!outcome.done) {
        Fail(outcome.line);
        return false;
    }
    log_.Write(outcome.line);
    return true;
}

SessionRecord::Outcome Session::CaptureRequest(bool start, const std::string& file,
                                               std::optional<CaptureFormat> format) {
    SessionRecord::Outcome outcome = start ? record_->StartCapture(file, format, true) : record_->StopCapture();
    TellCapture(outcome);
    return outcome;
}

// Before the message pipe is connected the outcome is kept, and ConnectPipes sends it. Only the
// latest is held: a second outcome replaces the first.
void Session::TellCapture(const SessionRecord::Outcome& outcome) {
    log_.Write(outcome.line);
    if (messages_.Connected())
        messages_.SendCaptureState(record_->Capturing(), outcome.line);
    else
        untoldCapture_ = outcome.line;
}

// The capture wakes the loop when it fails or has room again; a full one is
// looked at on every turn, for a stall.
void Session::ServiceCapture(const pollfd& p) {
    // There is nothing to do if the record was not woken and still has room. A full one is served
    // even when its descriptor is silent or -1.
    if (!record_ || ((p.fd < 0 || !p.revents) && record_->HasRoom())) return;
    if (std::optional<SessionRecord::Outcome> over = record_->Service()) TellCapture(*over);
}

void Session::ServiceModemInputs(const pollfd& p) {
    // line_ is asked again although the entry was filled from it: ServiceLine, earlier in the same
    // turn, may have let the line go to wait for its device.
    if (!p.revents || !line_ || !line_->Controls()) return;
    // The change is taken first, so that the same one does not wake the loop again.
    line_->Controls()->TakeInputChange();
    const std::string state = LineControlService::Describe(line_.get());
    log_.Write("modem lines: " + state);
    if (messages_.Connected()) messages_.SendLineState(state, false);
}

// Called at the start and again from StartTransfer after setup changes. The default triggers are
// taken first and give way only to a table that parses, so a missing or damaged one still leaves
// the defaults watched.
void Session::WatchForDownloads() {
    std::vector<DownloadTrigger> triggers = DefaultDownloadTriggers();
    unsigned long size = profile_ ? profile_->GetDataSize(ServerApp, "AutoDLStrings") : 0;
    if (size > 0) {
        std::string table(size, '\0');
        profile_->GetData(ServerApp, "AutoDLStrings", table.data(), size);
        table.resize(size);
        std::string error;
        if (auto parsed = ParseAutoDownloadTable(table, error))
            triggers = std::move(*parsed);
        else
            log_.Write("\"AutoDLStrings\" is damaged (" + error + "); watching for the Zmodem start");
    }
    relay_.WatchForDownloads(std::move(triggers));
}

// An empty value counts as no value, so the fallback holds for both. Callers pass an empty
// fallback to learn whether a key is set at all. The buffer holds 1023 characters and the closing
// zero.
std::string Session::ProfileText(const char* key, const std::string& fallback) const {
    if (!profile_) return fallback;
    char text[1024];
    profile_->GetString(ServerApp, key, text, sizeof text, fallback.c_str());
    return text[0] != '\0' ? text : fallback;
}

// The whole text must be a number from 0 to 5000. 250 is taken; 250ms is refused because strtol
// stops at the m, and 6000 because it is too large. A refused value is logged and the fallback
// used.
std::chrono::milliseconds Session::ProfileMilliseconds(const char* key, long fallback) {
    const std::string text = ProfileText(key, "");
    char* end = nullptr;
    long value = text.empty() ? fallback : std::strtol(text.c_str(), &end, 10);
    // end is still null when the text is empty, so the text is tested before end is looked at.
    if (!text.empty() && (end == text.c_str() || *end != '\0' || value < 0 || value > 5000)) {
        log_.Write(std::string("\"") + key + "\" wants milliseconds from 0 to 5000, not " + text + "; " +
                   std::to_string(fallback) + " holds");
        value = fallback;
    }
    return std::chrono::milliseconds(value);
}

DownloadDirectory Session::Downloads() const {
    return ChooseDownloadDirectory(options_.downloadDir, ProfileText("DownloadLoc", ""));
}

std::string Session::UploadDirectory() const {
    std::string directory = ProfileText("UploadLoc", "");
    if (directory.empty()) {
        char here[PATH_MAX];
        // If the current directory cannot be named, a dot stands for it, so the result is not
        // empty.
        directory = getcwd(here, sizeof here) != nullptr ? here : ".";
    }
    return directory;
}

std::string Session::DefaultProtocol(std::uint32_t direction) const {
    // Any direction other than TRANSFER_DOWNLOAD is treated as an upload.
    return direction == TRANSFER_DOWNLOAD ? ProfileText("DefDownloadProt", "ZModem Receive")
                                          : ProfileText("DefUploadProt", "ZModem Send");
}

// Starts the windowing part when it is first needed. After a failure gui_ is still null, so the
// next call tries again and logs again.
Gui* Session::Toolkit() {
    if (gui_) return gui_;
    std::string error;
    if (!(gui_ = StartGui(false, error))) log_.Write(error + "; no protocol module and no window can be had");
    return gui_;
}

// Loads the modules at most once. Without the toolkit it returns false and leaves modulesLoaded_
// unset, so a later call can still succeed.
bool Session::EnsureModules() {
    if (modulesLoaded_) return true;
    Gui* gui = Toolkit();
    if (!gui) return false;
    modulesLoaded_ = true;
    modules_.Load(moduleDirectory_, moduleLibraries_, profile_->handle, gui->HostWindow(), log_);
    return true;
}

// The reply is sent even if no module could be loaded, so a query does not go unanswered. For a
// download the directory sent along is the download directory, otherwise the one uploads come
// from.
void Session::OfferProtocols(std::uint32_t direction) {
    EnsureModules();
    std::vector<std::pair<std::string, std::uint32_t>> list;
    for (OfferedProtocol& p : OfferedProtocols(modules_, direction, DefaultProtocol(direction)))
        list.emplace_back(std::move(p.name), p.flags);
    std::string directory = UploadDirectory();
    if (direction == TRANSFER_DOWNLOAD) {
        // The terminal's file dialog opens there; a refusal is told when the transfer starts.
        DownloadDirectory downloads = Downloads();
        PrepareDownloadDirectory(downloads);
        directory = downloads.path;
    }
    messages_.SendProtocols(direction, list, directory);
}

void Session::StartAutomaticDownload(std::string protocol) {
    if (protocol.empty()) protocol = DefaultProtocol(TRANSFER_DOWNLOAD);
    EnsureModules();
    const ProtocolModules::Protocol* found = modules_.Find(protocol);
    // Nobody is there to name the files, so the protocol must both receive and take their names
    // from the sender.
    if (found == nullptr || !found->abilities.is_receive || !found->abilities.names_from_sender) {
        log_.Write("automatic download: no loaded module receives with \"" + protocol + "\"");
        relay_.Tell("\r\n[Automatic download: no module offers " + protocol + "]\r\n");
        relay_.TakeTransferStart();  // no later transfer starts with it
        return;
    }
    StartTransfer(*found, {}, "automatic download");
}

// A request the terminal made is checked for reasons against it in turn: a replay, a running
// transfer, a line that has ended. Only then are the modules loaded and the plan made.
void Session::StartRequestedTransfer(transfer_records::TransferStartRecord request) {
    std::string refusal;
    if (replay_)
        refusal = "a replay has no far end to transfer with";
    else if (transfer_)
        refusal = "a transfer runs already";
    else if (phase_ != Phase::Running)
        refusal = "the line has closed";
    if (refusal.empty()) {
        EnsureModules();
        auto plan = PlanTransfer(modules_, request, UploadDirectory(), Downloads().path);
        // The plan holds either the transfer or the text of a refusal, which goes the same way as
        // the refusals above.
        if (auto* planned = std::get_if<PlannedTransfer>(&plan)) {
            StartTransfer(*planned->protocol, std::move(planned->files), "transfer");
            return;
        }
        refusal = std::get<std::string>(plan);
    }
    RefuseTransfer(request.protocol, refusal);
}

// The refusal goes to the log, to the terminal's transfer box and onto the screen, so the user
// still sees it when the message pipe is not connected.
void Session::RefuseTransfer(const std::string& protocol, const std::string& reason) {
    log_.Write("transfer with " + protocol + " refused: " + reason);
    std::string line = protocol + ": refused, " + reason;
    if (messages_.Connected()) messages_.SendTransferEnded(false, line);
    relay_.Tell("\r\n[" + line + "]\r\n");
}

// The line goes to the module until the transfer ends; what the terminal
// still has to show is written meanwhile.
bool Session::StartTransfer(const ProtocolModules::Protocol& protocol, std::vector<std::string> files,
                            const std::string& what) {
    // Setup changes made since the last look may concern the triggers, so the watch is built anew
    // from the profile.
    if (gui_ && gui_->TakeSetupChanges() > 0) WatchForDownloads();
    if (!lineOpen_) {
        RefuseTransfer(protocol.name, lineAway_ ? "the line is away (waiting for " + options_.device + ")" : "the line has closed");
        return false;
    }
    // Only a receiving protocol needs the download directory, so only then is it prepared and can
    // its refusal stop the transfer.
    DownloadDirectory downloads = Downloads();
    if (protocol.abilities.is_receive)
        if (std::string why = PrepareDownloadDirectory(downloads); !why.empty()) {
            RefuseTransfer(protocol.name, why);
            return false;
        }
    const std::string& directory = downloads.path;
    std::string error;
    // The module must see the start that the relay took out of the stream, so those bytes are
    // handed over with the line. They are taken even if opening fails, and no later transfer can
    // begin with them.
    transferLine_ = TransferLine::Open({line_->Descriptor(), TransferLineKind(options_.line), relay_.Telnet(),
                                        ModuleNeedsTerminal(protocol.module), relay_.TakeTransferStart()},
                                       error);
    if (!transferLine_) {
        RefuseTransfer(protocol.name, error);
        return false;
    }
    transferInto_ = protocol.abilities.is_receive ? directory : "";
    log_.Write(what + " with " + protocol.name +
               (protocol.abilities.is_receive ? " into " + directory
                                              : " of " + std::to_string(files.size()) + " file(s)"));
    // From here the relay leaves the line alone and drops what is typed, noting an Esc. It is done
    // before the run is made, so the two do not read the line together.
    relay_.HandOver(true);
    record_->TransferStarted(protocol.name);
    // Only a serial line has a speed of its own; for the others the module is told 115200.
    unsigned speed = options_.line == Options::LineKind::Serial ? options_.serial.speed : 115200;
    transfer_ = std::make_unique<TransferRun>(
        TransferRun::Request{protocol.process, protocol.name, transferLine_->Port(), speed,
                             ModuleLineKind(options_.line), std::move(files),
                             directory, protocol.module, gui_});
    return true;
}

// Sends at most one status every 500 ms. The first turn after that time sends it, and PollTimeout
// wakes the loop for it when nothing else does.
void Session::SendTransferStatus() {
    if (!transfer_ || Clock::now() < nextStatus_) return;
    nextStatus_ = Clock::now() + TransferStatusEvery;
    if (messages_.Connected())
        messages_.SendTransferStatus(
            TransferReport::StatusRecord(transfer_->Protocol(), transfer_->Report().Now()));
}

// Being woken is not enough: nothing happens until the run says it has finished. Then the outcome
// is told, the run and its line are taken down, and the relay gets the line back with the bytes
// left over.
void Session::EndTransfer() {
    if (!transfer_ || !transfer_->Finished()) return;
    TransferReport::Snapshot report = transfer_->Report().Now();
    bool completed = transfer_->Result() == RequestCompleted;
    const std::string outcome = TransferReport::Outcome(transfer_->Protocol(), completed, transferInto_, report);
    log_.Write(outcome);
    if (messages_.Connected()) {
        // The box shows the last figures, not those of the last tick.
        messages_.SendTransferStatus(TransferReport::StatusRecord(transfer_->Protocol(), report));
        messages_.SendTransferEnded(completed, outcome);
    }
    relay_.Tell("\r\n[" + outcome + "]\r\n");
    // What the far end sent after the transfer that the module read or left
    // on its line is the session's again.
    std::string unread = transfer_->Unread() + transferLine_->Finish();
    // The protocol's name is needed after the run is gone, so this is settled before the reset;
    // the leftover bytes above are collected first for the same reason.
    const bool zmodem = IsZmodemProtocol(transfer_->Protocol());
    transfer_.reset();
    transferLine_.reset();
    // The relay takes the line back before it gets the leftover bytes, because HandOver resets the
    // trigger watch. A new trigger among those bytes is then found like one just read.
    relay_.HandOver(false);
    // After a completed transfer the leftover is ordinary text. After an aborted one the sender
    // may still be sending, so the leftover begins a tail to be dropped.
    if (completed)
        relay_.GiveBack(unread);
    else
        relay_.DropTransferTail(zmodem, unread);
}

// Run at the start of each step: it takes connections that have come in and then sends what had to
// wait for the message pipe.
void Session::ConnectPipes() {
    if (noTerminal_) return;
    if (!data_.Connected() && data_.TryConnect()) {
        log_.Write("terminal connected to the data pipe");
        if (replay_) {
            // The replay begins once the terminal can show it, so its first part does not run by
            // unseen.
            replay_->Begin();
            if (messages_.Connected())
                messages_.SendLineState("Replay of " + options_.replayFile + ": Space pauses, q stops", false);
        }
    }
    messages_.TryConnect();
    if (untoldCapture_ && messages_.Connected())
        messages_.SendCaptureState(record_->Capturing(), *std::exchange(untoldCapture_, std::nullopt));
    if (scripts_) scripts_->TerminalReady();
    // The session may have begun to close before the message pipe was connected. closeSent_ keeps
    // the message from going twice, as lineClosedSent_ does for the notice below.
    if (phase_ == Phase::Closing && !closeSent_ && messages_.Connected()) {
        messages_.SendClose();
        closeSent_ = true;
    }
    if (phase_ == Phase::Holding && !lineClosedSent_ && messages_.Connected()) SendLineClosed();
}

// Builds the set afresh for each turn. An entry left at descriptor -1 is skipped by poll and comes
// back with no events, which the Service functions take as nothing to do.
void Session::FillPollSet(pollfd (&fds)[PollCount]) const {
    for (pollfd& p : fds) p = {-1, 0, 0};
    fds[PollSignals] = {signals_.Descriptor(), POLLIN, 0};
    bool relaying = phase_ == Phase::Running;
    if (lineOpen_ && relaying) {
        short events = 0;
        // The line is not read until the terminal has opened its data pipe, unless there is no
        // terminal, so early output waits at the line.
        if ((data_.Connected() || noTerminal_) && relay_.WantLineRead()) events |= POLLIN;
        if (lineWritable_ && relay_.WantLineWrite()) events |= POLLOUT;
        // A hung-up line reports it without end: look at it again only to read.
        if (lineHungUp_ && !(events & POLLIN)) events = 0;
        // With no events wanted the entry stays at -1: poll reports a hang-up even when asked for
        // nothing, and the loop would spin on it.
        if (events) fds[PollLine] = {line_->Descriptor(), events, 0};
    }
    if (data_.Connected()) {
        short events = 0;
        // Once the line has closed, what the terminal still sends is read and
        // dropped: a terminal held in a write to us could neither take the
        // line's last bytes nor end when asked.
        if (!relaying || relay_.WantTerminalRead()) events |= POLLIN;
        // While closing, nothing more is written to the terminal; its bytes are still read so that
        // it can end.
        if (phase_ != Phase::Closing && relay_.WantTerminalWrite()) events |= POLLOUT;
        if (events) fds[PollData] = {data_.Descriptor(), events, 0};
    }
    if (transfer_) fds[PollTransfer] = {transfer_->Descriptor(), POLLIN, 0};
    if (LineControls* controls = line_ ? line_->Controls() : nullptr; controls && controls->InputChangeDescriptor() >= 0)
        fds[PollModemInputs] = {controls->InputChangeDescriptor(), POLLIN, 0};
    // The terminal connects when it is up: the loop wakes for it, and
    // ConnectPipes() takes it at the start of the next step.
    if (!noTerminal_) {
        // These descriptors become -1 once the terminal has connected, so the entries then fall
        // silent.
        fds[PollDataListen] = {data_.ListenDescriptor(), POLLIN, 0};
        fds[PollMessagesListen] = {messages_.ListenDescriptor(), POLLIN, 0};
    }
    if (record_ && record_->WakeDescriptor() >= 0) fds[PollCapture] = {record_->WakeDescriptor(), POLLIN, 0};
    if (phonebookRequests_ && phonebookRequests_->CallsDescriptor() >= 0)
        fds[PollCalls] = {phonebookRequests_->CallsDescriptor(), POLLIN, 0};
    // Writing is asked for only when a message waits, as a pipe with room would otherwise wake
    // every turn.
    if (messages_.Connected())
        fds[PollMessages] = {messages_.Descriptor(),
                             static_cast<short>(POLLIN | (messages_.WantWrite() ? POLLOUT : 0)), 0};
    // What the scripts send waits while the line's queue is full. Scripts
    // may start without the loop (dropped on the REXX control).
    if (scripts_ && relay_.WantTerminalRead()) fds[PollScript] = {scripts_->WakeDescriptor(), POLLIN, 0};
}

// Starts at -1, which waits without limit, and takes the shortest wait that any block asks for.
// With a status due in 300 ms and a paced byte due in 10 ms the result is 10. Waking too early
// does no harm, as each task checks its own time again.
int Session::PollTimeout() const {
    int timeout = -1;
    if (phase_ == Phase::Draining || phase_ == Phase::Closing) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        // timeout is still -1 here, so the wait is capped at 1000 ms: with 4200 ms left the loop
        // wakes after 1000 and works it out again.
        timeout = static_cast<int>(std::clamp<long long>(left, 0, timeout < 0 ? 1000 : timeout));
    }
    if (transfer_) {
        auto next = std::chrono::duration_cast<std::chrono::milliseconds>(nextStatus_ - Clock::now()).count();
        int status = static_cast<int>(std::clamp<long long>(next, 0, 500));
        timeout = timeout < 0 ? status : std::min(timeout, status);
    }
    if (lineAway_) {
        // Rounded up, because 0.4 ms cut down to 0 would make poll return at once, over and over,
        // until the time had come.
        auto next = std::chrono::ceil<std::chrono::milliseconds>(nextReopen_ - Clock::now()).count();
        int wait = static_cast<int>(std::clamp<long long>(next, 0, 1000));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    // A capture that holds the line back is looked at for a stall.
    if (record_ && !record_->HasRoom()) timeout = timeout < 0 ? 500 : std::min(timeout, 500);
    // A script has ended (or none ran without a terminal); the program on
    // the line reads its last words.
    if (phase_ == Phase::Running && (lastSendTaken_ != Clock::time_point{} || (noTerminal_ && scripts_ && !scripts_->Running())))
        timeout = timeout < 0 ? 20 : std::min(timeout, 20);
    // A paced byte and the end of a transfer's tail come due without any descriptor becoming
    // ready, so the wait must end for them.
    for (std::optional<Clock::time_point> due : {relay_.NextPacedWrite(), relay_.TransferTailEnd()}) {
        if (!due) continue;
        auto next = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
        int wait = static_cast<int>(std::clamp<long long>(next, 0, 10000));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    return timeout;
}

void Session::HandleSignals() {
    // Reading comes first, as it collects the signals that the questions below ask about.
    signals_.Read();
    if (signals_.TakeChildEnded()) {
        CheckTerminal();
        // A call of the directory that has ended is reaped.
        if (phonebookRequests_) phonebookRequests_->ServiceCalls();
    }
    // Without a terminal there is none to close: the scripts are halted, and CheckDeadlines ends
    // the session once none is running.
    if (signals_.QuitRequested() && noTerminal_) {
        if (scripts_) scripts_->HaltAll();
    } else if (signals_.QuitRequested() &&
               (phase_ == Phase::Running || phase_ == Phase::Draining || phase_ == Phase::Holding))
        BeginClosing("asked to quit");
}

// The line ends only when reading it says so, so nothing it still holds is
// lost: a failed write just ends the writing.
void Session::ServiceLine(const pollfd& p) {
    if (p.fd < 0 || !lineOpen_) return;
    if ((p.revents & POLLOUT) && !relay_.WriteLine(*line_)) {
        lineWritable_ = false;
        relay_.DropLineOutput();
    }
    if (replay_) {
        if (std::optional<std::string> notice = replay_->TakeNotice(); notice && messages_.Connected())
            messages_.SendLineState(*notice, false);
        // A stopped replay goes straight to closing, without being read further and without
        // holding its last screen.
        if (replay_->Stopped() && phase_ == Phase::Running) return BeginClosing("the replay was stopped");
    }
    // Remembered so that FillPollSet asks for this line again only when it can be read.
    if (p.revents & (POLLHUP | POLLERR)) lineHungUp_ = true;
    // A hang-up is read like data, because bytes may still be waiting before the end. It is read
    // only if reading was asked for, so a full queue is not filled further.
    if ((p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP | POLLERR)) && !relay_.ReadLine(*line_))
        LineEnded();
    // Nobody takes these bytes; left in the queue they would fill it, and the line would no longer
    // be read.
    if (noTerminal_) relay_.DropTerminalOutput();
}

void Session::ServiceData(const pollfd& p) {
    if (p.fd < 0 || !data_.Connected()) return;
    bool ok = true;
    if (p.revents & POLLOUT) ok = relay_.WriteTerminal(data_);
    if (ok && (p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP | POLLERR)))
        ok = relay_.ReadTerminal(data_);
    // The Esc is taken before transfer_ is looked at, so its mark is cleared either way.
    if (relay_.TakeEscape() && transfer_) {
        log_.Write("Esc pressed: aborting the transfer");
        transfer_->Report().Abort();
    }
    // After the Running phase the terminal is read whether or not the line's queue has room, so
    // what it sends must be dropped here or the queue would keep growing.
    if (!lineWritable_ || phase_ != Phase::Running) relay_.DropLineOutput();
    if (ok) return;
    data_.Close();
    // While closing, the end of the data pipe is expected. Otherwise the terminal left by itself,
    // and terminalLeft_ makes CheckTerminal judge how it ended.
    if (phase_ == Phase::Closing) return;
    terminalLeft_ = true;
    BeginClosing("the terminal closed its data pipe");
}

void Session::ServiceMessages(const pollfd& p) {
    if (p.fd < 0 || !messages_.Connected()) return;
    bool ok = true;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) ok = messages_.OnReadable();
    if (ok && (p.revents & POLLOUT)) ok = messages_.OnWritable();
    if (ok) return;
    // Losing the message pipe does not end the session, which goes on over the data pipe; the
    // scripts are told.
    log_.Write("the terminal closed its message pipe");
    messages_.Close();
    if (scripts_) scripts_->TerminalGone();
}

void Session::ServiceScript(const pollfd& p) {
    // An entry with a descriptor was filled from scripts_, so scripts_ is not null here.
    if (p.fd >= 0 && (p.revents & POLLIN)) scripts_->Service();
}

void Session::CheckDeadlines() {
    TryReopen();
    // Without a terminal the session is the script's: it ends with the
    // script, once what the script sent has gone out and the far end has
    // taken it (a program that has not read its last line would lose it to
    // the hang-up), or has had TakeTime to. The kernel hands written bytes
    // to the program's side a moment later, so "nothing waits" counts only
    // once they were seen waiting, or after SettleTime.
    if (noTerminal_ && scripts_ && !scripts_->Running() && phase_ == Phase::Running &&
        (!lineOpen_ || !lineWritable_ || !relay_.WantLineWrite())) {
        const Clock::time_point now = Clock::now();
        // A zero time means that this wait has not begun; both limits are set on the first turn
        // that finds the script ended and its output gone.
        if (lastSendTaken_ == Clock::time_point{}) {
            lastSendTaken_ = now + TakeTime;
            untakenSettled_ = now + SettleTime;
        }
        // A line that cannot tell how much is untaken counts as 0, so it waits out SettleTime and
        // no longer.
        const std::size_t untaken = lineOpen_ ? line_->Untaken().value_or(0) : 0;
        sawUntaken_ = sawUntaken_ || untaken > 0;
        // If 12 bytes are seen waiting at 20 ms and none at 40 ms, the session ends at 40 ms. If
        // none are ever seen it ends after 500 ms, and if they are never read, after 5 seconds.
        if ((untaken == 0 && (sawUntaken_ || now >= untakenSettled_)) || now >= lastSendTaken_) phase_ = Phase::Done;
    }
    // Draining ends when the terminal has taken everything or after DrainTime, so a stuck terminal
    // cannot hold the session there.
    if (phase_ == Phase::Draining && (!relay_.WantTerminalWrite() || Clock::now() >= deadline_)) {
        if (relay_.WantTerminalWrite()) log_.Write("the terminal did not take the line's last bytes in time");
        // A program's end ends its session; a board's last words, and a replay's last screen, stay.
        if (options_.line == Options::LineKind::Program && !replay_)
            BeginClosing("the line has closed");
        else
            HoldUntilAKey();
    }
    if (phase_ != Phase::Closing) return;
    // This may find the terminal ended and set Done, which is why the phase is tested again below.
    CheckTerminal();
    if (phase_ == Phase::Closing && Clock::now() >= deadline_) {
        log_.Write(messages_.CloseAcknowledged() ? "the terminal acknowledged but did not end; stopping it"
                                                 : "the terminal did not answer TM_CLOSE; stopping it");
        terminal_.Stop(0);
        phase_ = Phase::Done;
    }
}

// How often a device that went is looked for.
constexpr auto ReopenInterval = std::chrono::milliseconds(250);

// Returns true if the end of the line is to be waited out: reconnecting was asked for, the line is
// serial and the session is Running. Otherwise LineEnded goes on to end the line for good.
bool Session::WaitForDevice() {
    if (!options_.reconnect || options_.line != Options::LineKind::Serial || phase_ != Phase::Running) return false;
    // The settings are taken from the line itself, as they may have been changed since the start;
    // TryReopen opens the device with them.
    if (LineControls* controls = line_->Controls()) awaySettings_ = controls->Settings();
    // The reason has to be fetched before the line is destroyed.
    const std::string why = line_->Error();
    line_.reset();  // the port and its lock go; another program may take the device meanwhile
    lineOpen_ = false;
    lineAway_ = true;
    nextReopen_ = Clock::now() + ReopenInterval;
    log_.Write((why.empty() ? "the line has closed" : why) + "; waiting for " + options_.device);
    if (messages_.Connected()) messages_.SendLineState("waiting for " + options_.device, true);
    return true;
}

void Session::TryReopen() {
    if (!lineAway_ || Clock::now() < nextReopen_) return;
    nextReopen_ = Clock::now() + ReopenInterval;
    std::string error;
    std::unique_ptr<SerialLine> line = SerialLine::Open(options_.device, awaySettings_, error);
    // A failed try is not logged, since another follows every 250 ms.
    if (!line) return;
    line_ = std::move(line);
    lineAway_ = false;
    // These flags describe the line that went. A hang-up left set would keep FillPollSet from
    // polling the new line for writing alone.
    lineOpen_ = true;
    lineWritable_ = true;
    lineHungUp_ = false;
    const std::string state = options_.device + " is back  " + LineControlService::Describe(line_.get());
    log_.Write(state);
    if (messages_.Connected()) messages_.SendLineState(state, false);
}

// Reached when a read says that the line is over. Either the session waits for the device to
// return, or the scripts are told and the terminal gets DrainTime to take what is still queued.
void Session::LineEnded() {
    if (WaitForDevice()) return;
    lineOpen_ = false;
    lineWritable_ = false;
    if (scripts_) scripts_->LineClosed();
    std::string error = line_->Error();
    // An error fails the session, and Run returns 1. A plain end is no failure and leaves a
    // notice, except for a program, whose end needs none.
    if (!error.empty())
        Fail(error);
    else if (options_.line != Options::LineKind::Program)
        endNotice_ = LineName() + " was closed by the far end";
    log_.Write("the line has closed");
    // Without a terminal there is nothing to drain: the phase stays Running, and CheckDeadlines
    // ends the session when the scripts are done.
    if (noTerminal_) return;
    phase_ = Phase::Draining;
    deadline_ = Clock::now() + DrainTime;
}

// Asks the terminal to end and gives it CloseTime to do so; CheckDeadlines stops it after that. If
// the message pipe is not connected yet, closeSent_ stays false and ConnectPipes sends the request
// later.
void Session::BeginClosing(const std::string& why) {
    log_.Write(why + "; closing the terminal");
    phase_ = Phase::Closing;
    deadline_ = Clock::now() + CloseTime;
    closeSent_ = false;
    if (messages_.Connected()) {
        messages_.SendClose();
        closeSent_ = true;
    }
}

// Holding has no deadline of its own: it lasts until the terminal goes or the session is asked to
// quit. A message pipe that is not yet connected gets the notice from ConnectPipes.
void Session::HoldUntilAKey() {
    log_.Write("the line has closed; the terminal shows it until a key is pressed");
    phase_ = Phase::Holding;
    if (messages_.Connected()) SendLineClosed();
}

void Session::SendLineClosed() {
    messages_.SendLineClosed(replay_ ? "Replay ended - press a key to end the session"
                             : options_.line == Options::LineKind::Tcp
                                 ? "Connection closed - press a key to end the session"
                                 : "Line closed - press a key to end the session");
    lineClosedSent_ = true;
}

std::string Session::LineName() const {
    if (options_.line == Options::LineKind::Tcp)
        return "the connection to " + JoinHostPort(options_.host, options_.port);
    return "the line " + options_.device;
}

// Does nothing while the terminal runs. Once it has ended the session is Done whatever the phase,
// and the end counts as a failure if it was neither clean nor asked for.
void Session::CheckTerminal() {
    if (noTerminal_ || !terminal_.Reap()) return;
    std::string how = terminal_.DescribeEnd();
    // Only a terminal that was asked to end may end any way it likes.
    bool asked = phase_ == Phase::Closing && !terminalLeft_;
    if (!asked && !terminal_.ExitedCleanly())
        Fail("the terminal program " + terminalName_ + " ended with " + how);
    else if (phase_ == Phase::Closing)
        log_.Write("the terminal program ended (" + how + ")");
    else
        log_.Write("the terminal program ended (" + how + "); closing the line");
    phase_ = Phase::Done;
}

// Takes the session down from its users to what they use: the scripts go before the relay and
// messages they work with, and the tap before the record's capture is stopped. Steps whose object
// was never made are passed over.
void Session::Finish() {
    scripts_.reset();
    relay_.SetTap(nullptr);
    if (record_ && record_->Capturing()) log_.Write(record_->StopCapture().line);
    phonebookRequests_.reset();
    // The run goes before the transfer line, whose port it was given.
    transfer_.reset();
    transferLine_.reset();
    terminal_.Stop(0);
    // Hanging up needs the line, so it comes before the reset. On a second call line_ is null and
    // the modem is left alone.
    if (line_ && modem_) ModemDialer(*line_).HangUp(*modem_);
    line_.reset();
    // The pipes go first: corelib would make the directory again for them.
    data_.Close();
    messages_.Close();
    directory_.Remove();
}

}  // namespace host
