// The text-mode terminal's dialogs with the host, drawn as overlays over the
// emulation's screen, which goes on under them: the command keys, one table
// (Ctrl+] u and d: a protocol menu and the file names, then
// TM_START_TRANSFER; Ctrl+] r: a script's name, then TM_RUN_SCRIPT; Ctrl+] c:
// a capture's file, then TM_CAPTURE, or its stop; Ctrl+] x: the hex view of
// the line and back; Ctrl+] h or ?: the help drawn from the table), the
// status box of a running transfer, and the prompt that answers a script's
// TM_PULL_REQUEST. Menus and prompts run on the keyboard loop; the event
// loop they wait in hands over the host's records.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/term_messages.h"
#include "tterm/vio/command_keys.h"
#include "tterm/vio/hex_view.h"
#include "tterm/vio/host_answer.h"
#include "tterm/host_link/protocol_offer.h"
#include "tterm/emulation/terminal.h"
#include "tterm/vio/transfer_status_box.h"
#include "vio/vio.h"

class VioDialogs {
public:

    // `nextKey` waits for the keyboard loop's next key (false: the terminal stopped).
    VioDialogs(Terminal& terminal, std::function<bool(KBDKEYINFO&)> nextKey);

    // The command keys' letters, for KbdSetCommandKeys.
    std::string CommandLetters() const { return commands_.Letters(); }
    // A command of the front end's own in the table (before the keyboard loop starts).
    void AddCommand(std::string letters, std::string summary, std::function<void()> run) {
        commands_.Add(std::move(letters), std::move(summary), std::move(run));
    }
    // A line typed on the bottom line after `label`; null when the user backed out.
    std::optional<std::string> AskLine(const std::string& label) { return Prompt(label, nullptr); }
    // Keyboard loop: a command key's letter.
    void RunCommand(char letter);
    // Keyboard loop, while it waits for keys: closes an ended status box
    // that has been shown long enough, and asks a waiting PULL unless a
    // dialog is open.
    void Idle();
    // Keyboard loop: a key closes an ended status box, and a script's error
    // report; true when it closed the report (the key is spent on that).
    bool KeyPressed();
    // Event loop, reading the message pipe: true when the record
    // was one of the dialogs'.
    bool OnHostRecord(const PipeMessage& record);
    // Event loop, after the records that were waiting: the hex view drawn
    // anew when they changed it.
    void AfterHostRecords();

private:
    struct PullRequest {
        std::string prompt;
        std::uint32_t number;
    };
    // What a prompt checks before it takes a line: empty, or why not.
    using LineCheck = std::function<std::string(const std::string&)>;

    void Transfer(std::uint32_t direction);
    // True, and the user told, while a transfer has the line.
    bool TransferRunning();
    void RunScript();
    // Starts a capture into a file the user names (the host's default
    // offered), or stops the one that runs.
    void Capture();
    void SwitchHexView();
    void DrawHexView();
    // The command keys and the terminal's own keys, until a key.
    void ShowHelp();
    void LineControl(std::uint32_t control, const std::string& text = "");
    void ChangeSerialSettings();
    void ShowScriptError(const std::string& report);
    void AnswerPull(const PullRequest& request);
    std::optional<std::size_t> ChooseProtocol(const ProtocolOffer& offer);
    // A line typed on the bottom line after `label`; Tab completes names
    // when `completeIn` is given. Null when the user backed out.
    std::optional<std::string> Prompt(const std::string& label, const std::filesystem::path* completeIn,
                                      const LineCheck& check = {}, const std::string& initial = {});
    void Send(const PipeMessage& message);
    bool SendAll(const std::vector<PipeMessage>& messages);
    // Null (and the user told) when the host does not answer in time.
    template <class Answer>
    std::optional<Answer> Ask(HostAnswer<Answer>& answer, const PipeMessage& question);

    Terminal& terminal_;
    const std::function<bool(KBDKEYINFO&)> nextKey_;
    CommandKeys commands_;
    bool inDialog_ = false;  // keyboard loop only

    TransferStatusBox statusBox_;
    HostAnswer<ProtocolOffer> offer_;
    std::uint32_t askedDirection_ = 0;
    HostAnswer<std::filesystem::path> scriptDirectory_;
    ProtocolOfferAssembler offerArriving_;
    std::deque<PullRequest> pulls_;
    std::optional<std::string> scriptError_;  // a report waiting to be shown
    bool scriptErrorShown_ = false;

    struct CaptureName {
        bool running;
        std::string file;  // the running capture's, or the default for a new one
    };
    HostAnswer<CaptureName> captureName_;
    HexView hex_;
    bool hexShown_ = false;
    bool hexChanged_ = false;
    unsigned hexRows_ = 0, hexColumns_ = 0;  // the size it was drawn at
};
