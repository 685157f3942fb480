// The vio calls over one session object: the shadow screen and its flusher,
// the input reader, and the user's terminal taken over on first use and given
// back when the program ends.
#include "vio/vio.h"

#include <cstdlib>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

#include "vio/inputreader.h"
#include "vio/shadowscreen.h"
#include "vio/tty.h"

namespace {

constexpr unsigned kDefaultRows = 25;
constexpr unsigned kDefaultColumns = 80;

class Session {
public:
    Session() {
        tty::Enter();
        unsigned rows = kDefaultRows, columns = kDefaultColumns;
        winsize size{};
        if (tty::OutputIsTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col) {
            rows = size.ws_row;
            columns = size.ws_col;
        }
        screen = std::make_unique<ShadowScreen>(rows, columns, tty::OutputIsTerminal());
        input = std::make_unique<InputReader>(*screen);
    }
    ~Session() {
        input.reset();
        screen.reset();  // draws the last frame
        tty::Leave();
    }
    std::unique_ptr<ShadowScreen> screen;
    std::unique_ptr<InputReader> input;
    KBDINFO keyboard{sizeof(KBDINFO), KEYBOARD_BINARY_MODE, 0, 0, 0};
};

Session& S() {
    static Session session;
    return session;
}

constexpr unsigned short kMouseHandle = 1;

}  // namespace

unsigned VioWrtCellStr(const VIOCELL* cells, unsigned count, unsigned row, unsigned column) {
    return S().screen->Write(cells, count, row, column);
}
unsigned VioWrtNCell(const VIOCELL& cell, unsigned count, unsigned row, unsigned column) {
    return S().screen->Fill(cell, count, row, column);
}
unsigned VioReadCellStr(VIOCELL* cells, unsigned count, unsigned row, unsigned column) {
    return S().screen->Read(cells, count, row, column);
}
unsigned VioScrollUp(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                     const VIOCELL& fill) {
    return S().screen->Scroll(top, left, bottom, right, lines, fill, true);
}
unsigned VioScrollDn(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                     const VIOCELL& fill) {
    return S().screen->Scroll(top, left, bottom, right, lines, fill, false);
}
unsigned VioSetCurPos(unsigned row, unsigned column) { return S().screen->SetCursor(row, column); }
unsigned VioGetCurPos(unsigned* row, unsigned* column) {
    S().screen->GetCursor(row, column);
    return 0;
}
unsigned VioSetCurType(const VIOCURSORINFO& info) {
    S().screen->SetCursorType(info);
    return 0;
}
unsigned VioGetCurType(VIOCURSORINFO* info) {
    *info = S().screen->GetCursorType();
    return 0;
}
void VioGetSize(unsigned* rows, unsigned* columns) { S().screen->Size(rows, columns); }
void VioShowHint(const char* text) { S().screen->ShowHint(text); }
void VioBeep() { S().screen->Beep(); }
void VioFlush() { S().screen->Flush(); }

unsigned KbdCharIn(KBDKEYINFO* key, unsigned long timeoutMs) { return S().input->ReadKey(key, timeoutMs); }
unsigned KbdGetStatus(KBDINFO* info) {
    *info = S().keyboard;
    return 0;
}
unsigned KbdSetStatus(const KBDINFO* info) {
    // Only binary mode exists here; the rest of the record is kept as given.
    S().keyboard = *info;
    return 0;
}
void KbdSetQuitHandler(void (*handler)()) { S().input->SetQuitHandler(handler); }
const char* KbdQuitKeyName() { return S().input->QuitKeyName().c_str(); }
const char* KbdScrollLockKeyName() { return S().input->ScrollLockKeyName().c_str(); }

unsigned MouOpen(unsigned short* handle) {
    if (!tty::InputIsTerminal() || !tty::OutputIsTerminal()) {
        *handle = 0;
        return 1;
    }
    *handle = kMouseHandle;
    S().input->SetMouse(true, 0);
    return 0;
}
unsigned MouClose(unsigned short handle) {
    if (handle != kMouseHandle) return 1;
    S().input->SetMouse(false, 0);
    S().screen->SetMouseReports(false);
    return 0;
}
unsigned MouSetEventMask(unsigned short handle, unsigned short mask) {
    if (handle != kMouseHandle) return 1;
    S().input->SetMouse(true, mask);
    return 0;
}
unsigned MouDrawPtr(unsigned short handle) {
    if (handle != kMouseHandle) return 1;
    S().screen->SetMouseReports(true);
    return 0;
}
unsigned MouReadEventQue(unsigned short handle, MOUEVENTINFO* event, unsigned long timeoutMs) {
    if (handle != kMouseHandle) {
        *event = MOUEVENTINFO{};
        return 1;
    }
    return S().input->ReadMouse(event, timeoutMs);
}
