// One session of the host: opens the line, makes the session directory with
// the data and message pipes, starts the terminal program on them and relays
// between line and terminal until one of them ends or the host is told to
// quit; then closes the terminal with TM_CLOSE (by force when it does not
// go), hangs up the line and removes the directory.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>

#include "host/session/child_process.h"
#include "host/session/host_log.h"
#include "host/session/host_signals.h"
#include "host/lines/line.h"
#include "host/session/message_pipe_server.h"
#include "host/dialing/modem_dialer.h"
#include "host/dialing/phonebook_requests.h"
#include "host/session/options.h"
#include "host/session/pipe_channel.h"
#include "host/transfers/download_directory.h"
#include "host/transfers/protocol_modules.h"
#include "host/session/line_control_service.h"
#include "host/session/relay.h"
#include "host/record/replay_line.h"
#include "host/record/session_record.h"
#include "host/session/session_directory.h"
#include "host/session/session_logs.h"
#include "host/session/terminal_names.h"
#include "host/session/terminal_screen.h"
#include "host/scripts/session_scripts.h"
#include "host/transfers/transfer_line.h"
#include "host/transfers/transfer_run.h"

class ProfileFile;

namespace host {

class Gui;

class Session {
public:
    Session(const Options& options);
    ~Session();

    // The exit code: 0 for a session that ended normally (without a
    // terminal: the script's return code); otherwise 1 and Failure() tells
    // why in one line.
    int Run();
    const std::string& Failure() const { return failure_; }
    // Why a session that did not fail ended, when the user should hear it
    // (the far end closed the line); empty otherwise.
    const std::string& EndNotice() const { return endNotice_; }
    // A text-mode terminal program that did not end cleanly (killed, or
    // ended with a failure) may have left the user's screen in its modes.
    bool ScreenLeftTakenOver() const;

private:
    using Clock = std::chrono::steady_clock;
    // Draining: the line has closed, the terminal takes what it still holds;
    // Holding: a serial or TCP line has closed, and the terminal shows so
    // until the user presses a key and it ends.
    enum class Phase { Running, Draining, Holding, Closing, Done };

    static LineTreatment Treatment(const Options& options);
    bool Start();
    void ReportCall(const std::string& line);
    std::unique_ptr<Line> OpenLine();
    bool DialModem(const std::string& list);
    bool StartTerminal(const std::string& program);
    // The terminal's screen and the names the line's far end is told.
    void ChooseScreen();
    void StartScripts();
    enum {
        PollSignals,
        PollLine,
        PollData,
        PollMessages,
        PollScript,
        PollTransfer,
        PollModemInputs,
        PollDataListen,  // the terminal connecting to a pipe
        PollMessagesListen,
        PollCapture,
        PollCalls,  // the dialing directory's calls telling how they went
        PollCount
    };
    void Loop();
    void Step();
    void ConnectPipes();
    void FillPollSet(pollfd (&fds)[PollCount]) const;
    int PollTimeout() const;
    void HandleSignals();
    void ServiceLine(const pollfd& p);
    void ServiceData(const pollfd& p);
    void ServiceMessages(const pollfd& p);
    void ServiceScript(const pollfd& p);
    void ServiceModemInputs(const pollfd& p);
    // The session record: the capture and the hex view's feed.
    bool StartRecord();
    void ServiceCapture(const pollfd& p);
    SessionRecord::Outcome CaptureRequest(bool start, const std::string& file, std::optional<CaptureFormat> format);
    void TellCapture(const SessionRecord::Outcome& outcome);
    // A command key's or a script's request of the line's controls; the
    // status line hears the outcome.
    LineReply ControlLine(const LineRequest& request);
    // A serial device that went (--reconnect): closed, and opened again when
    // it is back, with the settings it had.
    bool WaitForDevice();
    void TryReopen();
    void HandleLineControl(std::uint32_t control, const std::string& text);
    void CheckDeadlines();
    void WatchForDownloads();
    std::string ProfileText(const char* key, const std::string& fallback) const;
    std::chrono::milliseconds ProfileMilliseconds(const char* key, long fallback);
    DownloadDirectory Downloads() const;
    std::string UploadDirectory() const;
    std::string DefaultProtocol(std::uint32_t direction) const;
    void OfferProtocols(std::uint32_t direction);
    void StartAutomaticDownload(std::string protocol);
    void StartRequestedTransfer(transfer_records::TransferStartRecord request);
    // Tells the log, the terminal and the screen why a transfer does not start.
    void RefuseTransfer(const std::string& protocol, const std::string& reason);
    bool StartTransfer(const ProtocolModules::Protocol& protocol, std::vector<std::string> files,
                       const std::string& what);
    void EndTransfer();
    void SendTransferStatus();
    void Fail(const std::string& message);
    void LineEnded();
    void BeginClosing(const std::string& why);
    void HoldUntilAKey();
    void SendLineClosed();
    std::string LineName() const;
    void CheckTerminal();
    void Finish();

    // The host's windows (gui.h), started on first need: at the start beside
    // a windowed terminal, else with the protocol modules, which are loaded
    // when the first transfer or the terminal's protocol menu needs them.
    Gui* Toolkit();
    bool EnsureModules();

    const Options& options_;
    Gui* gui_ = nullptr;
    bool modulesLoaded_ = false;
    std::string moduleDirectory_;
    std::vector<std::string> moduleLibraries_;  // passed the trust rule at the start
    Charset charset_;
    HostSignals signals_;
    HostLog log_;
    SessionDirectory directory_;
    std::optional<SessionLogs> logs_;  // made with the session directory
    std::unique_ptr<Line> line_;
    ReplayLine* replay_ = nullptr;  // the line, when it plays a capture back
    std::unique_ptr<SessionRecord> record_;
    LineControlService lineControls_;
    std::unique_ptr<ProfileFile> profile_;  // comm.ini, for the modules and the session's keys
    ProtocolModules modules_;
    std::unique_ptr<TransferLine> transferLine_;  // what the module's port is, while it has the line
    std::unique_ptr<TransferRun> transfer_;       // while the line is handed to a module
    std::string transferInto_;                    // the download directory of a running download
    Clock::time_point nextStatus_{};
    std::optional<setup::ModemRecord> modem_;  // dialed; hung up at the end
    PipeChannel data_{"CommPipe", PipeChannel::Kind::Bytes};
    MessagePipeServer messages_;
    Relay relay_;
    ChildProcess terminal_;
    std::string terminalName_;
    bool textModeTerminal_ = false;
    Emulation emulation_;
    TerminalScreen screen_;
    std::string screenWarning_;  // a "ScreenSize" that does not read
    bool noTerminal_;
    std::unique_ptr<SessionScripts> scripts_;
    std::string phonebook_;  // the dialing directory's file, as the profile names it
    std::unique_ptr<PhonebookRequests> phonebookRequests_;  // the terminal's directory dialog

    Phase phase_ = Phase::Running;
    bool lineOpen_ = false;
    bool lineAway_ = false;  // a serial device that went, waited for
    Clock::time_point nextReopen_{};
    SerialSettings awaySettings_;
    bool lineWritable_ = true;
    bool lineHungUp_ = false;
    bool closeSent_ = false;
    bool lineClosedSent_ = false;
    // What became of the capture while the terminal had no message pipe yet
    // (a capture onto a full disk may stop before it connects): told once it does.
    std::optional<std::string> untoldCapture_;
    bool terminalLeft_ = false;  // it closed its data pipe before it was asked to end
    Clock::time_point deadline_{};
    Clock::time_point lastSendTaken_{};  // set when a terminal-less session's script has ended
    Clock::time_point untakenSettled_{};
    bool sawUntaken_ = false;
    std::string failure_;
    std::string endNotice_;
};

}  // namespace host
