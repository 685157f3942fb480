// VIOTerm's scroll-back: paging through the history under Scroll Lock and
// searching it (Ctrl+] /), with the view's place on the bottom line.
#include <string>

#include "charset/cp437.h"
#include "charset/scan_codes.h"
#include "tterm/vio/vio_dialogs.h"
#include "tterm/vio/vio_term.h"

namespace {

constexpr unsigned char kEsc = 27;

bool ScrollLockOn(const _KBDKEYINFO& key) { return (key.fsState & KBD_SCROLL_LOCK) != 0; }

}  // namespace

void VIOTerm::ProcessScrollBack(_KBDKEYINFO& key) { BrowseHistory(Browse::WhileScrollLock, key, false); }

void VIOTerm::SearchScrollBack() {
    _KBDKEYINFO key{};
    BrowseHistory(Browse::UntilEsc, key, true);
}

bool VIOTerm::AskSearchText() {
    std::optional<std::string> typed = dialogs->AskLine("Search the scroll-back for: ");
    if (!typed || typed->empty()) return false;
    // The prompt gives UTF-8; the history holds code page 437.
    searchText_.clear();
    for (char32_t c : cp437::DecodeUtf8(*typed)) searchText_ += cp437::ToCell(c);
    match_ = {};
    return true;
}

bool VIOTerm::ShowMatch(bool older) {
    if (HistoryLines() == 0 || HistoryPosition() == 0) return false;
    // Without a match yet the search starts from the view: older from its
    // bottom row's line on, so what is on the page is found first.
    const unsigned from = match_.back ? match_.back : (older ? HistoryPosition() - 1 : HistoryPosition());
    HistoryMatch found = FindInHistory(searchText_, from, older);
    if (!found.back) return false;
    match_ = found;
    // The match a few rows above the bottom, so the lines after it show too.
    const unsigned lift = Visible().row / 3;
    ShowHistoryLine(match_.back > lift ? match_.back - lift : 1);
    return true;
}

void VIOTerm::HighlightMatch() {
    if (!match_.back || match_.back < HistoryPosition()) return;
    const unsigned row = match_.back - HistoryPosition();
    Character* cells = Row(row);
    if (!cells) return;
    const auto highlight =
        static_cast<unsigned char>((ScrollBackForeground() & 0x07) << 4 | (ScrollBackBackground() & 0x07));
    for (unsigned c = match_.column; c < match_.column + searchText_.size() && c < Total().column; ++c)
        cells[c].attribute = highlight;
}

void VIOTerm::ShowScrollBackState(Browse how, const std::string& note) {
    const unsigned count = HistoryLines();
    std::string text = "Scroll-back";
    if (count == 0) {
        text += ": empty";
    } else {
        const unsigned newest = HistoryPosition();
        const unsigned oldest = std::min(count, newest + Visible().row - 1);
        text += " " + std::to_string(count - oldest + 1) + "-" + std::to_string(count - newest + 1) + "/" +
                std::to_string(count);
    }
    if (!note.empty()) text += " | " + note;
    if (!searchText_.empty() && match_.back) text += " | n older, N newer";
    text += " | PgUp PgDn | " + std::string(KbdCommandPrefixName()) + " / search | " +
            (how == Browse::WhileScrollLock ? std::string(KbdScrollLockKeyName()) : std::string("Esc")) +
            " leaves";
    VioShowNotice(text.c_str());
}

void VIOTerm::BrowseHistory(Browse how, _KBDKEYINFO& key, bool askFirst) {
    const ScreenSize remembered = Cursor();
    if (askFirst && !AskSearchText()) return;
    PauseOutput();
    Character** saved = SaveScreen();
    if (!saved) {
        ResumeOutput();
        return;
    }
    HideCursor();
    EnterHistory();
    std::string note;
    if (askFirst && !ShowMatch(true)) note = "\"" + cp437::BytesToUtf8(searchText_) + "\" not found";
    for (;;) {
        HighlightMatch();
        UpdateScreen();
        ShowScrollBackState(how, note);
        note.clear();
        if (!NextKey(key)) break;
        if (how == Browse::WhileScrollLock && !ScrollLockOn(key)) break;
        if (key.fbStatus & KBD_STATUS_SHIFT_REPORT) continue;
        const bool command = key.fbStatus & KBD_STATUS_COMMAND;
        if (command && key.chChar == '/') {
            if (AskSearchText() && !ShowMatch(true)) note = "\"" + cp437::BytesToUtf8(searchText_) + "\" not found";
        } else if (command) {
            dialogs->RunCommand(static_cast<char>(key.chChar));
        } else if (key.chScan == scan::PgUp && !(key.fbStatus & KBD_STATUS_PASTED)) {
            HistoryPreviousPage();
        } else if (key.chScan == scan::PgDn && !(key.fbStatus & KBD_STATUS_PASTED)) {
            HistoryNextPage();
        } else if ((key.chChar == 'n' || key.chChar == 'N') && !searchText_.empty()) {
            if (!ShowMatch(key.chChar == 'n')) note = key.chChar == 'n' ? "no older match" : "no newer match";
        } else if (how == Browse::UntilEsc && (key.chChar == kEsc || key.chChar == 'q')) {
            break;
        } else {
            note = "keys are not sent while the scroll-back shows";
            VioBeep();
        }
        // Paging keeps the match highlighted only while it is in view; the page is drawn anew.
        ShowHistoryLine(HistoryPosition());
    }
    RestoreScreen(saved);
    LeaveHistory();
    match_ = {};
    Terminal::MoveCursor(remembered.row, remembered.column);
    UpdateScreen();
    ShowCursor();
    VioShowHint(how == Browse::WhileScrollLock ? "Scroll-back left; Scroll Lock is off"
                                               : "Scroll-back left");
    ResumeOutput();
}
