/*
 * Runs the terminal's menus, prompts and boxes and exchanges records with the host. A command key
 * reaches its method through the command table; the method usually asks the host something with
 * Ask, lets the user choose or type in ChooseProtocol or Prompt, and sends the result. Meanwhile
 * OnHostRecord takes the host's records: it hands answers to the waiting Ask, feeds the status box
 * and hex view, and queues script questions and errors. Idle shows those later, once inDialog_
 * says no dialog is open, so a record does not open a prompt inside another one.
 */
#include "tterm/vio/vio_dialogs.h"

#include <chrono>
#include <utility>
#include <cstdlib>
#include <system_error>

#include "corelib/pipes.h"
#include "shared/transfer_records.h"
#include "vio/choice_menu.h"
#include "tterm/vio/help_screen.h"
#include "tterm/host_link/host_requests.h"
#include "vio/line_editor.h"
#include "tterm/vio/typed_file_names.h"
#include "vio/cell_canvas.h"
#include "charset/scan_codes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A layer for each kind of overlay, so that closing a dialog leaves the hex view and the
// transfer's box standing. Menus, prompts, help and script errors share the dialog layer.
constexpr unsigned kHexLayer = 0, kStatusLayer = 1, kDialogLayer = 2;
constexpr unsigned char kMenuAttribute = 0x1F, kSelectedAttribute = 0x70;
constexpr unsigned char kPromptAttribute = 0x70, kInfoAttribute = 0x1F, kHelpKeyAttribute = 0x1E;
constexpr unsigned char kErrorAttribute = 0x4F;  // white on red
// The first protocol menu of a session has the host load its window toolkit
// and the protocol modules, which a loaded machine may take seconds for.
constexpr auto kAnswerLimit = 10000ms;
constexpr std::size_t kMostPulls = 16;
constexpr std::size_t kLongestText = PipeMessage::DataSize - 1;  // and its NUL

// Marks the keyboard loop as busy with a dialog for as long as it runs.
class DialogScope {
public:
    // Keeps the flag's earlier value rather than clearing it at the end, so an inner scope does
    // not mark an outer dialog as finished.
    explicit DialogScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~DialogScope() {
        flag_ = before_;
        VioHideOverlay(kDialogLayer);
    }
    // A copy would restore the flag and hide the dialog layer a second time.
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    bool& flag_;
    const bool before_;
};

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "  ") + typed_file_names::Quote(name);
    return text;
}

// Where relative names start: the host's directory, the current one when it names none.
fs::path StartDirectory(const std::string& named) {
    // The error-code forms give an empty path on failure where the others would throw.
    std::error_code error;
    fs::path directory = named.empty() ? fs::current_path(error) : fs::absolute(named, error);
    return directory.lexically_normal();
}

// Serves as a prompt's check, where an empty result means the line is taken. A line of exactly
// kLongestText bytes still fits.
std::string TextFits(const std::string& line) {
    return line.size() > kLongestText ? "That is longer than " + std::to_string(kLongestText) + " bytes" : "";
}

// Cuts the text at kLongestText. Prompts that check with TextFits refuse a longer line first, so
// theirs arrives whole.
PipeMessage TextRecord(std::uint32_t code, std::uint32_t p1, std::uint32_t p2, const std::string& text) {
    return PipeMessage::Long(code, p1, p2, text.data(), std::min(text.size(), kLongestText));
}

// The text's lines, each cut at blanks into pieces of at most `width`
// characters (a longer word is cut where it must).
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
    // `width` must be at least 1, or the inner loop may cut off nothing and never end. An empty
    // text gives one empty line, and a closing line break gives an empty last line.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        while (line.size() > width) {
            // The search includes position `width`, since a blank there is dropped and the piece
            // still fits: "hello world" at width 5 gives "hello" and "world". A blank at position
            // 0 would give an empty piece, so the line is cut at `width` instead.
            std::size_t cut = line.rfind(' ', width);
            if (cut == std::string::npos || cut == 0) cut = width;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Why a file cannot be sent, or empty.
std::string Unsendable(const std::string& path) {
    // Links are followed, so a link to a regular file can be sent and one to a directory cannot.
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return "No such file: " + path;
    if (!fs::is_regular_file(status)) return "Not a file: " + path;
    return "";
}

}  // namespace

// The commands capture `this`, so the object must stay where it was built. The status box draws
// through the presenter given here, which puts it on its own layer.
VioDialogs::VioDialogs(Terminal& terminal, std::function<bool(KBDKEYINFO&)> nextKey)
    : terminal_(terminal), nextKey_(std::move(nextKey)), statusBox_([](const CellCanvas* box) {
          if (box)
              VioShowOverlay(kStatusLayer, box->Overlay(VioPlace::Centre));
          else
              VioHideOverlay(kStatusLayer);
      }) {
    commands_.Add("u", "Send files (upload)", [this] { Transfer(TRANSFER_UPLOAD); });
    commands_.Add("d", "Receive files (download)", [this] { Transfer(TRANSFER_DOWNLOAD); });
    commands_.Add("r", "Run a script", [this] { RunScript(); });
    commands_.Add("c", "Capture to a file, or stop capturing", [this] { Capture(); });
    commands_.Add("x", "Hex view of the line, or back to the screen", [this] { SwitchHexView(); });
    commands_.Add("b", "Send a break (serial lines)", [this] { LineControl(LINE_BREAK); });
    commands_.Add("t", "Toggle DTR", [this] { LineControl(LINE_TOGGLE_DTR); });
    commands_.Add("s", "Toggle RTS", [this] { LineControl(LINE_TOGGLE_RTS); });
    commands_.Add("p", "Pulse DTR (resets some boards)", [this] { LineControl(LINE_PULSE_DTR); });
    commands_.Add("m", "Show the modem lines", [this] { LineControl(LINE_SHOW_STATE); });
    commands_.Add("l", "Change the speed and framing", [this] { ChangeSerialSettings(); });
    commands_.Add("h?", "This help", [this] { ShowHelp(); });
    // kaltrix --hex: the host feeds the view from the start.
    const char* hex = std::getenv(HexViewVariable);
    if (hex && std::string(hex) == "1") {
        hexShown_ = true;
        DrawHexView();
    }
}

// One key both starts and stops: the host is asked first whether a capture runs. In the record
// sent back p1 is 0 to stop and 1 to start. The name goes out as typed; the default file's
// directory serves only to complete names.
void VioDialogs::Capture() {
    std::optional<CaptureName> state = Ask(captureName_, PipeMessage::Short(TM_QUERY_CAPTURE));
    if (!state) return;
    if (state->running) {
        Send(TextRecord(TM_CAPTURE, 0, 0, ""));
        return;
    }
    auto check = [](const std::string& line) -> std::string {
        if (line.find_first_not_of(' ') == std::string::npos) return "Type a file name, or Esc to back out";
        return TextFits(line);
    };
    const fs::path directory = fs::path(state->file).parent_path();
    std::optional<std::string> line = Prompt("Capture to: ", &directory, check, state->file);
    if (line) Send(TextRecord(TM_CAPTURE, 1, 0, *line));
}

void VioDialogs::SwitchHexView() {
    hexShown_ = !hexShown_;
    Send(PipeMessage::Short(TM_HEX_VIEW, hexShown_ ? 1 : 0));
    if (hexShown_)
        DrawHexView();
    else
        VioHideOverlay(kHexLayer);
}

// The view leaves the bottom line to the hints (a capture's news).
void VioDialogs::DrawHexView() {
    // Cleared even when the view is hidden, so records that came in meanwhile leave no redraw
    // pending.
    hexChanged_ = false;
    if (!hexShown_) return;
    // The size is kept in the members so that Idle can tell when the screen has changed and the
    // view must be drawn again.
    VioGetSize(&hexRows_, &hexColumns_);
    const unsigned rows = hexRows_ > 1 ? hexRows_ - 1 : hexRows_;
    VIOOVERLAY overlay = hex_.Draw(rows, hexColumns_, std::string(KbdCommandPrefixName()) + " x").Overlay(VioPlace::Centre);
    VioShowOverlay(kHexLayer, overlay);
}

void VioDialogs::AfterHostRecords() {
    // OnHostRecord only sets the flag, so a run of hex records costs one drawing instead of one
    // for each.
    if (hexChanged_) DrawHexView();
}

// The host answers with TM_LINE_STATE, shown on the bottom line.
void VioDialogs::LineControl(std::uint32_t control, const std::string& text) {
    if (!SendAll({TextRecord(TM_LINE_CONTROL, control, 0, text)})) VioShowHint("kaltrix does not answer");
}

void VioDialogs::ChangeSerialSettings() {
    // Only a blank line is refused here; whether the speed and framing make sense is left to the
    // host.
    auto check = [](const std::string& line) -> std::string {
        return line.find_first_not_of(' ') == std::string::npos ? "Type a speed and framing, or Esc to back out" : "";
    };
    std::optional<std::string> line = Prompt("Speed and framing (e.g. 9600 8N1 rtscts): ", nullptr, check);
    if (line) LineControl(LINE_SET_SERIAL, *line);
}

void VioDialogs::RunCommand(char letter) { commands_.Run(letter); }

void VioDialogs::ShowHelp() {
    DialogScope scope(inDialog_);
    const std::string prefix = KbdCommandPrefixName();
    // Built from the command table, so commands added through AddCommand are listed too. The keys
    // appended below are not in that table.
    KeyLines lines = CommandLines(commands_, prefix);
    lines.insert(lines.end(), {
                                  {KbdQuitKeyName(), "Quit the terminal and the session"},
                                  {prefix + " " + prefix, "Send " + prefix + " itself"},
                                  {KbdScrollLockKeyName(), "Scroll Lock: arrows move the cursor,"},
                                  {"", "Shift+arrows select, PgUp/PgDn scroll back"},
                                  {"Shift+Insert", "Paste"},
                                  {"Alt+arrows", "Move the view of a larger screen"},
                              });
    if (const char* logs = std::getenv("KALTRIX_LOG_DIR"); logs && *logs) lines.push_back({"Logs", logs});
    unsigned rows = 0, columns = 0;
    VioGetSize(&rows, &columns);
    VioShowOverlay(kDialogLayer,
                   DrawHelp(lines, rows, columns, kMenuAttribute, kHelpKeyAttribute).Overlay(VioPlace::Centre));
    KBDKEYINFO key{};
    // Reports of a shift key alone do not close the help. nextKey_ returning false, when the
    // terminal has stopped, ends it as well.
    while (nextKey_(key) && (key.fbStatus & KBD_STATUS_SHIFT_REPORT)) {}
}

void VioDialogs::Idle() {
    statusBox_.CloseIfDue(TransferStatusBox::Clock::now());
    if (hexShown_) {
        unsigned rows = 0, columns = 0;
        VioGetSize(&rows, &columns);
        if (rows != hexRows_ || columns != hexColumns_) DrawHexView();
    }
    // Idle may run while a dialog waits for its keys; going on here would open a second prompt
    // over it.
    if (inDialog_) return;
    // The exchange empties the slot, so a report is shown once.
    if (std::optional<std::string> error = std::exchange(scriptError_, std::nullopt)) ShowScriptError(*error);
    std::optional<PullRequest> next;
    if (!pulls_.empty()) {
        // Copied and taken off the queue before the prompt opens, because more requests may be
        // queued while it waits. One question is asked per call.
        next = pulls_.front();
        pulls_.pop_front();
    }
    if (next) AnswerPull(*next);
}

bool VioDialogs::KeyPressed() {
    // The result is ignored because this box does not spend the key: it closes and the key still
    // goes on to its usual use.
    statusBox_.CloseAtKey();
    if (!scriptErrorShown_) return false;
    scriptErrorShown_ = false;
    VioHideOverlay(kDialogLayer);
    return true;
}

// The whole report in a box over the screen, which goes on under it, until a key.
void VioDialogs::ShowScriptError(const std::string& report) {
    unsigned rows = 0, columns = 0;
    VioGetSize(&rows, &columns);
    // Six columns go to the frame, the padding and a margin: 80 columns wrap at 74 and give a box
    // of at most 78. A very narrow screen still passes 1, the least Wrapped can take.
    const std::vector<std::string> lines = Wrapped(report, columns > 6 ? columns - 6 : 1);
    unsigned width = 0;
    for (const std::string& line : lines) width = std::max(width, static_cast<unsigned>(line.size()));
    const unsigned boxColumns = std::min(width + 4, std::max(columns, 10u));
    // The floors keep room for the frame and one line. A report longer than the screen is cut at
    // the bottom: 30 lines on 24 rows show the first 22.
    const unsigned boxRows = std::min(static_cast<unsigned>(lines.size()) + 2, std::max(rows, 3u));
    CellCanvas canvas(boxRows, boxColumns, kErrorAttribute);
    canvas.Frame("Script error", "any key closes", kErrorAttribute);
    for (unsigned r = 0; r + 2 < boxRows; ++r) canvas.Text(r + 1, 2, lines[r], kErrorAttribute, boxColumns - 4);
    VioShowOverlay(kDialogLayer, canvas.Overlay(VioPlace::Centre));
    scriptErrorShown_ = true;
}

// Stores, draws or passes on what came in but does not wait for the user, since a dialog may
// itself be waiting for the record being handled.
bool VioDialogs::OnHostRecord(const PipeMessage& record) {
    switch (record.code) {
        case TM_TRANSFER_STATUS:
            // A status record that does not decode is dropped, yet still reported as handled,
            // because its code belongs to the dialogs.
            if (auto status = transfer_records::TransferStatusRecord::Decode(record))
                statusBox_.Update(*status);
            return true;
        case TM_TRANSFER_ENDED:
            statusBox_.End(record.p1 == 1, record.Text(), TransferStatusBox::Clock::now());
            return true;
        case TM_PROTOCOL:
        case TM_PROTOCOLS_END: {
            std::optional<ProtocolOffer> offer;
            offerArriving_.Add(record, offer);
            // A late offer for an earlier question of the other direction is no answer.
            if (offer && offer->direction == askedDirection_) offer_.Give(std::move(*offer));
            return true;
        }
        case TM_SCRIPT_ERROR:
            // One slot only: a newer report replaces one that has not been shown yet.
            scriptError_ = record.Text();
            return true;
        case TM_SCRIPT_DIRECTORY:
            scriptDirectory_.Give(StartDirectory(record.Text()));
            return true;
        case TM_CAPTURE_NAME:
            captureName_.Give({record.p1 == 1, record.Text()});
            return true;
        case TM_CAPTURE_STATE:
            // Until a key: a capture that stopped while the screen scrolls must not go unseen.
            VioShowNotice(record.Text().c_str());
            return true;
        case TM_HEX_RECEIVED:
        case TM_HEX_SENT:
            hex_.Add(record.code == TM_HEX_SENT ? HexView::Direction::Sent : HexView::Direction::Received,
                     std::string_view(record.data.data(), std::min<std::size_t>(record.p1, PipeMessage::DataSize)),
                     record.p2);
            hexChanged_ = true;
            return true;
        case TM_HEX_SKIPPED:
            hex_.Skipped(record.p1, record.p2);
            hexChanged_ = true;
            return true;
        case TM_PULL_REQUEST: {
            if (pulls_.size() < kMostPulls) {
                // The number goes back with the answer as p1, which ties the answer to its
                // question.
                pulls_.push_back({record.Text(), record.p1});
                return true;
            }
            // Too many questions at once: this one reads an empty line rather
            // than waiting for ever.
            SendToFrontEndPipe(terminal_, PipeMessage::Long(TM_PULL_ANSWER, record.p1, 1, "", 0));
            return true;
        }
        default:
            return false;
    }
}

void VioDialogs::Send(const PipeMessage& message) { SendAll({message}); }

// Stops at the first record that fails, so the host may have received the earlier ones. False also
// when there is no message pipe.
bool VioDialogs::SendAll(const std::vector<PipeMessage>& messages) {
    if (!terminal_.MessagePipe()) return false;
    for (const PipeMessage& message : messages) {
        SendToFrontEndPipe(terminal_, message);
        if (terminal_.MessagePipe()->rc != 0) return false;
    }
    return true;
}

// Sends a question and waits in the event loop until OnHostRecord gives the answer, the limit
// passes or the terminal stops. Expect comes before the sending so that even a quick answer finds
// it ready. A failed send skips the wait, and a stopped terminal gets no hint.
template <class Answer>
std::optional<Answer> VioDialogs::Ask(HostAnswer<Answer>& answer, const PipeMessage& question) {
    answer.Expect();
    std::optional<Answer> got;
    if (SendAll({question}))
        got = answer.Wait(
            kAnswerLimit, [this] { return terminal_.Running(); }, VioWaitEvents);
    if (!got && terminal_.Running()) VioShowHint("kaltrix does not answer");
    return got;
}

bool VioDialogs::TransferRunning() {
    if (!statusBox_.Running()) return false;
    VioShowHint("A file transfer is running: Esc aborts it");
    return true;
}

// Asks the host for its protocols, lets the user pick one, prompts for files if that protocol
// wants them, then sends the start request. Backing out at any step sends no request.
void VioDialogs::Transfer(std::uint32_t direction) {
    const bool upload = direction == TRANSFER_UPLOAD;
    if (TransferRunning()) return;
    statusBox_.CloseAtKey();  // the last transfer's outcome has been seen
    // Must be set before the question goes out: OnHostRecord compares each offer's direction with
    // it.
    askedDirection_ = direction;
    std::optional<ProtocolOffer> offer = Ask(offer_, PipeMessage::Short(TM_QUERY_PROTOCOLS, direction));
    if (!offer) return;
    if (offer->protocols.empty()) {
        VioShowHint(upload ? "No protocol can send files: kaltrix has loaded none"
                           : "No protocol can receive files: kaltrix has loaded none");
        return;
    }
    std::optional<std::size_t> chosen = ChooseProtocol(*offer);
    if (!chosen) return;
    const std::string& protocol = offer->protocols[*chosen].name;
    transfer_records::TransferStartRecord request{protocol, {}};
    // A protocol that does not ask for files is started with an empty list.
    if (offer->AsksForFiles(*chosen)) {
        const fs::path directory = StartDirectory(offer->directory);
        auto check = [&](const std::string& line) -> std::string {
            std::vector<std::string> names = typed_file_names::Split(line);
            if (names.empty()) return "Type a file name, or Esc to back out";
            if (!upload && names.size() > 1) return "Name one file to receive into";
            // Counts the absolute paths, as they will be sent, with one extra byte for each
            // string: a protocol of 6 bytes and one path of 20 make 7 + 21 = 28. A short typed
            // name can therefore still be too long.
            std::size_t bytes = protocol.size() + 1;
            for (const std::string& name : names) {
                std::string path = typed_file_names::Resolve(name, directory);
                // Only files to send must exist; a name to receive into is taken without looking
                // at the disk.
                if (upload)
                    if (std::string why = Unsendable(path); !why.empty()) return why;
                bytes += path.size() + 1;
            }
            return bytes > transfer_records::TransferStartRecord::Largest ? "Too many names for one transfer"
                                                                          : "";
        };
        std::optional<std::string> line = Prompt(upload ? "Send files: " : "Receive as: ", &directory, check);
        if (!line) return;
        for (const std::string& name : typed_file_names::Split(*line))
            request.files.push_back(typed_file_names::Resolve(name, directory));
    }
    if (TransferRunning()) return;  // one the far end started while the user chose
    if (!SendAll(request.Pieces())) VioShowHint("kaltrix does not answer");
}

std::optional<std::size_t> VioDialogs::ChooseProtocol(const ProtocolOffer& offer) {
    DialogScope scope(inDialog_);
    std::vector<std::string> names;
    for (const OfferedProtocol& protocol : offer.protocols) names.push_back(protocol.name);
    // The names keep the offer's order, so the menu's index can be used on offer.protocols by the
    // caller.
    ChoiceMenu menu(std::move(names), offer.DefaultIndex());
    const std::string title = offer.direction == TRANSFER_UPLOAD ? "Send files with" : "Receive files with";
    for (;;) {
        // The size is read anew for each key, so the menu fits a screen that was resized while it
        // was open.
        unsigned rows = 0, columns = 0;
        VioGetSize(&rows, &columns);
        CellCanvas drawn = menu.Draw(title, "Enter starts, Esc backs out", rows > 2 ? rows - 2 : rows,
                                     kMenuAttribute, kSelectedAttribute);
        VioShowOverlay(kDialogLayer, drawn.Overlay(VioPlace::Centre));
        KBDKEYINFO key{};
        if (!nextKey_(key)) return std::nullopt;
        switch (menu.Key(key)) {
            case ChoiceMenu::Outcome::Chosen:
                return menu.Selected();
            case ChoiceMenu::Outcome::Cancelled:
                return std::nullopt;
            case ChoiceMenu::Outcome::Choosing:
                break;
        }
    }
}

// Loops until the line passes `check`, the user backs out or the terminal stops; the last two both
// give null. `completeIn` is only pointed to and must outlive the call.
std::optional<std::string> VioDialogs::Prompt(const std::string& label, const fs::path* completeIn,
                                              const LineCheck& check, const std::string& initial) {
    DialogScope scope(inDialog_);
    LineEditor editor(initial);
    std::string info;  // a row above the line: the names that fit, or why the line was not taken
    for (;;) {
        unsigned rows = 0, columns = 0;
        VioGetSize(&rows, &columns);
        CellCanvas canvas(info.empty() ? 1 : 2, columns, kPromptAttribute);
        if (!info.empty()) {
            canvas.Repeat(0, 0, columns, ' ', kInfoAttribute);
            canvas.Text(0, 1, info, kInfoAttribute, columns > 2 ? columns - 2 : 0);
        }
        const unsigned last = canvas.Rows() - 1;
        // The label gets at most half the row, so a long one, such as a script's question, leaves
        // room to type.
        unsigned field = canvas.Text(last, 0, label, kPromptAttribute, columns / 2);
        unsigned cursor =
            editor.Draw(canvas, last, field, columns > field + 1 ? columns - field - 1 : 0, kPromptAttribute);
        VioShowOverlay(kDialogLayer, canvas.OverlayWithCursor(VioPlace::BottomLine, last, cursor));

        KBDKEYINFO key{};
        if (!nextKey_(key)) return std::nullopt;
        // Command keys are ignored here, so no second dialog can be started from inside a prompt.
        if (key.fbStatus & (KBD_STATUS_SHIFT_REPORT | KBD_STATUS_COMMAND)) continue;
        switch (editor.Key(key)) {
            case LineEditor::Outcome::Cancelled:
                return std::nullopt;
            case LineEditor::Outcome::Entered:
                // Without a check any line is taken, even an empty one. A refusal keeps the typed
                // line and shows the reason above it.
                info = check ? check(editor.Text()) : "";
                if (info.empty()) return editor.Text();
                VioBeep();
                break;
            case LineEditor::Outcome::CompletionAsked: {
                if (!completeIn) break;
                std::string before = editor.BeforeCursor();
                typed_file_names::Completion completion = typed_file_names::Complete(before, *completeIn);
                // Beeps only when nothing happened. If several names fit but share no more than
                // was typed, the list above the line is the answer.
                if (completion.text == before && completion.choices.empty()) VioBeep();
                editor.ReplaceBeforeCursor(completion.text);
                info = Join(completion.choices);
                break;
            }
            case LineEditor::Outcome::Editing:
                // The next edit removes the list or the reason, and the prompt shrinks back to one
                // row.
                info.clear();
                break;
        }
    }
}

void VioDialogs::RunScript() {
    std::optional<fs::path> directory = Ask(scriptDirectory_, PipeMessage::Short(TM_QUERY_SCRIPT_DIRECTORY));
    if (!directory) return;
    auto check = [](const std::string& line) -> std::string {
        // Split only tells whether a name was typed; the line itself goes out unchanged, quotes
        // included.
        if (typed_file_names::Split(line).empty()) return "Type a script's name, or Esc to back out";
        return TextFits(line);
    };
    std::optional<std::string> line = Prompt("Run script: ", &*directory, check);
    if (line) Send(TextRecord(TM_RUN_SCRIPT, 0, 0, *line));
}

void VioDialogs::AnswerPull(const PullRequest& request) {
    std::string label = request.prompt.empty() ? "The script asks: " : request.prompt + " ";
    std::optional<std::string> line = Prompt(label, nullptr, TextFits);
    // Prompt gives null both when the user backs out and when the terminal stops; only the first
    // is answered.
    if (!terminal_.Running()) return;
    // p2 tells an empty line that was entered (0) from backing out (1), since the text is empty in
    // both.
    Send(TextRecord(TM_PULL_ANSWER, request.number, line ? 0 : 1, line.value_or("")));
}
