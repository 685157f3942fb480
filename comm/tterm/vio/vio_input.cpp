// VIOTerm's keyboard loop and its local modes under Scroll Lock: cursor
// moving, keyboard selection and scroll-back; and the break signal.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "corelib/pipes.h"
#include "keys/keyrun.h"
#include "tterm/vio/vio_dialogs.h"
#include "tterm/vio/vio_term.h"
#include "charset/scan_codes.h"

namespace {

constexpr unsigned long kKeyPollMs = 100;
constexpr unsigned kPastePiece = 4096;
constexpr unsigned kLongestUtf8 = 4;
constexpr unsigned kUtf8Tries = 50;  // milliseconds for the rest of a cut character

// How many bytes the UTF-8 character that ends `text` still lacks (0 when it is whole or no UTF-8).
unsigned Utf8Missing(const char* text, unsigned length) {
    for (unsigned back = 1; back <= std::min(length, kLongestUtf8); ++back) {
        unsigned char b = static_cast<unsigned char>(text[length - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        unsigned whole = b >= 0xF8 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return whole > back ? whole - back : 0;
    }
    return 0;
}
constexpr unsigned short kEitherShift = KBD_SHIFT_LEFT | KBD_SHIFT_RIGHT;

// Set by the signal, taken by the keyboard loop: a signal handler cannot take
// the pipe-write lock that sending needs.
std::atomic<bool> breakPending{false};

bool IsArrow(unsigned char code) {
    return code == scan::Up || code == scan::Down || code == scan::Left || code == scan::Right;
}

bool ScrollLockOn(const _KBDKEYINFO& key) { return (key.fsState & KBD_SCROLL_LOCK) != 0; }

}  // namespace

void VIOTerm::InteruptSignalHandler(int) { breakPending.store(true); }

void VIOTerm::SendPendingBreak() {
    if (breakPending.exchange(false)) SendByteToHost(0x03);
}

// The loop stops reading the data pipe while a local mode runs (they nest:
// cursor moving runs a selection inside it); what the host sends meanwhile
// waits in the pipe.
void VIOTerm::PauseOutput() {
    if (pauses_++ == 0 && DataPipe()) VioPauseWatch(DataPipe()->Descriptor(), true);
}

void VIOTerm::ResumeOutput() {
    if (pauses_ == 0 || --pauses_ > 0) return;
    if (DataPipe()) VioPauseWatch(DataPipe()->Descriptor(), false);
}

// Pasted text goes to the line as it was pasted, past the key program, in
// pieces that never cut a UTF-8 character: the input thread queues the bytes
// of one character together, so the rest of a cut one is there at once.
void VIOTerm::SendPasted(char first) {
    char text[kPastePiece + kLongestUtf8];
    text[0] = first;
    unsigned length = 1 + KbdReadPasted(text + 1, kPastePiece - 1);
    for (unsigned missing = Utf8Missing(text, length), tries = 0; missing > 0 && tries < kUtf8Tries; ++tries) {
        unsigned got = KbdReadPasted(text + length, missing);
        length += got;
        missing -= got;
        if (missing > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SendTextToHost(std::string_view(text, length));
}

int VIOTerm::myKbdCharIn(_KBDKEYINFO* key) { return WaitForKey(key, false); }

int VIOTerm::WaitForKey(_KBDKEYINFO* key, bool followWindow) {
    for (;;) {
        SendPendingBreak();
        dialogs->Idle();
        DrawDamage();
        // Only when the host had no message pipe yet at the start.
        if (!messagesWatched_ && Running()) WatchMessagePipe();
        if (followWindow) FollowWindow();
        KbdCharIn(key, kKeyPollMs);
        if (key->fbStatus != 0) return 0;
        if (!Running()) return 1;
    }
}

bool VIOTerm::NextKey(_KBDKEYINFO& key) {
    if (myKbdCharIn(&key) == 0) return true;
    key = _KBDKEYINFO{};
    return false;
}

void VIOTerm::ReadLoop() {
    KbdSetCommandKeys(dialogs->CommandLetters().c_str());
    const std::string prefix = KbdCommandPrefixName();
    std::string hint = std::string("Kaltrix: ") + prefix + " h help, " + KbdQuitKeyName() + " quit, " + prefix +
                       " u upload, " + prefix + " d download, " + KbdScrollLockKeyName() + " Scroll Lock";
    VioShowHint(hint.c_str());
    _KBDKEYINFO key{};
    while (Running()) {
        if (WaitForKey(&key, true) != 0) break;
        // Once the line has closed, any key ends the terminal as the quit key does.
        if (lineClosed) {
            Stop();
            break;
        }
        // A Scroll Lock change alone is no keystroke; the bottom line says what it means.
        if (key.fbStatus & KBD_STATUS_SHIFT_REPORT) {
            if (key.chScan == scan::ScrollLock) ShowScrollLockState(ScrollLockOn(key));
            continue;
        }
        // A key closes a transfer's outcome box, and goes on as ever; one that
        // closes a script's error report does only that.
        if (dialogs->KeyPressed()) continue;
        if (key.fbStatus & KBD_STATUS_COMMAND) {
            dialogs->RunCommand(static_cast<char>(key.chChar));
            continue;
        }
        FLAGS flags{};
        flags.AsciiValid = (key.fbStatus & KBD_STATUS_EXTENDED) ? 0 : 1;
        flags.ScanValid = key.chScan != 0;
        if (key.fsState & KBD_ALT) {
            if (key.chScan >= scan::AltDigit1 && key.chScan <= scan::AltDigit1 + 11)
                key.chScan = static_cast<unsigned char>(key.chScan - 0x76);
            switch (key.chScan) {
                case scan::AltRight:
                    ShiftRight(1);
                    continue;
                case scan::AltLeft:
                    ShiftLeft(1);
                    continue;
                case scan::AltUp:
                    ShiftUp(1);
                    continue;
                case scan::AltDown:
                    ShiftDown(1);
                    continue;
                default:
                    break;
            }
            flags.Alt = 1;
            key.fsState &= static_cast<unsigned short>(~KBD_ALT);
        }
        if (ScrollLockOn(key)) {
            if (IsArrow(key.chScan)) {
                if (key.fsState & kEitherShift)
                    ProcessSelecting(key);
                else
                    ProcessMoving(key);
            } else if (key.chScan == scan::PgUp) {
                ProcessScrollBack(key);
            } else {
                // Not silently lost: the user hears and reads why nothing happened.
                VioBeep();
                VioShowHint((std::string("Scroll Lock is on: that key was not sent; ") + KbdScrollLockKeyName() +
                             " ends Scroll Lock")
                                .c_str());
            }
            continue;
        }
        if ((key.fsState & kEitherShift) && key.chScan == scan::Insert) {
            ProcessPaste();
            continue;
        }
        if (key.fbStatus & KBD_STATUS_PASTED) {
            SendPasted(static_cast<char>(key.chChar));
            continue;
        }
        flags.Shift = (key.fsState & KBD_SHIFT_LEFT) ? 1 : 0;
        flags.Cntrl = (key.fsState & KBD_CTRL) ? 1 : 0;
        if (std::string own = backspace.Override(key.chScan, flags); !own.empty())
            SendToHost(own.data(), static_cast<int>(own.size()));
        else if (KeyObject())
            KeyObject()->soft_key(key.chChar, key.chScan, flags);
    }
}

void VIOTerm::ShowScrollLockState(bool on) {
    const std::string key = KbdScrollLockKeyName();
    if (on)
        VioShowHint(("Scroll Lock on: arrows move the cursor, Shift+arrows select, PgUp scrolls back; typed keys "
                     "are not sent until " + key + " again")
                        .c_str());
    else
        VioShowHint("Scroll Lock off");
}

void VIOTerm::ProcessMoving(_KBDKEYINFO& key) {
    PauseOutput();
    ScreenSize remembered = Cursor();
    while (ScrollLockOn(key)) {
        if ((key.fsState & kEitherShift) && IsArrow(key.chScan)) ProcessSelecting(key);
        switch (key.chScan) {
            case scan::Right:
                if (Cursor().column + 1 < Total().column) MoveCursor(Cursor().row, Cursor().column + 1);
                break;
            case scan::Left:
                if (Cursor().column != 0) MoveCursor(Cursor().row, Cursor().column - 1);
                break;
            case scan::Up:
                if (Cursor().row + 1 < Total().row) MoveCursor(Cursor().row + 1, Cursor().column);
                break;
            case scan::Down:
                if (Cursor().row != 0) MoveCursor(Cursor().row - 1, Cursor().column);
                break;
            default:
                break;
        }
        if (!ScrollLockOn(key)) break;
        NextKey(key);
    }
    MoveCursor(remembered);
    ResumeOutput();
}

Character** VIOTerm::SaveScreen() {
    Character** saved = new (std::nothrow) Character*[Total().row]();
    if (!saved) return nullptr;
    for (unsigned r = 0; r < Total().row; ++r) {
        saved[r] = new (std::nothrow) Character[Total().column];
        if (!saved[r]) {
            for (unsigned k = 0; k < r; ++k) delete[] saved[k];
            delete[] saved;
            return nullptr;
        }
        std::copy_n(Row(r), Total().column, saved[r]);
    }
    return saved;
}

void VIOTerm::RestoreScreen(Character** saved) {
    for (unsigned r = 0; r < Total().row; ++r) {
        std::copy_n(saved[r], Total().column, Row(r));
        delete[] saved[r];
    }
    delete[] saved;
}

bool VIOTerm::MoveSelectionEnd(const _KBDKEYINFO& key) {
    ScreenSize before = selectEnd;
    switch (key.chScan) {
        case scan::Right:
            if (selectEnd.column + 1 < Total().column) {
                ++selectEnd.column;
            } else if (selectEnd.row > 0) {
                --selectEnd.row;
                selectEnd.column = 0;
            }
            break;
        case scan::Left:
            if (selectEnd.column > 0) {
                --selectEnd.column;
            } else if (selectEnd.row + 1 < Total().row) {
                ++selectEnd.row;
                selectEnd.column = Total().column - 1;
            }
            break;
        case scan::Up:
            if (selectEnd.row + 1 < Total().row) ++selectEnd.row;
            break;
        case scan::Down:
            if (selectEnd.row > 0) --selectEnd.row;
            break;
        default:
            break;
    }
    return before.row != selectEnd.row || before.column != selectEnd.column;
}

void VIOTerm::ProcessSelecting(_KBDKEYINFO& key) {
    PauseOutput();
    Character** saved = SaveScreen();
    if (!saved) {
        ResumeOutput();
        return;
    }
    selectAnchor = selectEnd = Cursor();
    HideCursor();
    SelectText(saved, 1);
    while (ScrollLockOn(key)) {
        if ((key.fsState & kEitherShift) && MoveSelectionEnd(key)) SelectText(saved, 0);
        if (key.chScan == scan::CtrlInsert && (key.fsState & KBD_CTRL)) CopySelectToBuff();
        NextKey(key);
    }
    RestoreScreen(saved);
    UpdateScreen();
    MoveCursor(selectAnchor);
    ShowCursor();
    ResumeOutput();
}

