// The vio calls over one session object: the shadow screen and its flusher,
// the input reader, and the user's terminal, given back when the program ends.
#include "vio/vio.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <algorithm>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

#include "vio/input_reader.h"
#include "vio/shadow_screen.h"
#include "vio/tty.h"

namespace {

constexpr unsigned kDefaultRows = 25;
constexpr unsigned kDefaultColumns = 80;

// The user's terminal is taken over on the first call that draws or reads
// it, so a program that ends before (no data pipe) leaves it untouched.
class Session {
public:
    ~Session() {
        input.reset();
        screen.reset();  // draws the last frame
        tty::Leave();
    }
    Session& Terminal() {
        std::call_once(once_, [this] {
            tty::Enter();
            unsigned rows = kDefaultRows, columns = kDefaultColumns;
            winsize size{};
            if (tty::OutputIsTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row &&
                size.ws_col) {
                rows = size.ws_row;
                columns = size.ws_col;
            }
            screen = std::make_unique<ShadowScreen>(rows, columns, tty::OutputIsTerminal());
            input = std::make_unique<InputReader>(*screen);
            std::lock_guard lock(mutex);
            input->SetQuitHandler(quitHandler);
            input->SetMouse(mouseOpen, mouseMask);
            screen->SetMouseReports(mouseShown);
            takenOver = true;
        });
        return *this;
    }
    bool TakenOver() const { return takenOver; }

    std::unique_ptr<ShadowScreen> screen;
    std::unique_ptr<InputReader> input;
    // Settings made before the takeover, applied by it.
    std::mutex mutex;
    KBDINFO keyboard{sizeof(KBDINFO), KEYBOARD_BINARY_MODE, 0, 0, 0};
    void (*quitHandler)() = nullptr;
    bool mouseOpen = false, mouseShown = false;
    unsigned short mouseMask = 0;

private:
    std::atomic<bool> takenOver{false};
    std::once_flag once_;
};

Session& S() {
    static Session session;
    return session;
}

Session& T() { return S().Terminal(); }

constexpr unsigned short kMouseHandle = 1;

// Mouse settings go to the session and, once it has the terminal, to the reader and screen.
void ApplyMouse() {
    Session& s = S();
    if (!s.TakenOver()) return;
    s.input->SetMouse(s.mouseOpen, s.mouseMask);
    s.screen->SetMouseReports(s.mouseShown);
}

// A mouse call on the open handle: changes the session's mouse settings under
// its lock and applies them.
template <class Change>
unsigned ChangeMouse(unsigned short handle, Change change) {
    if (handle != kMouseHandle) return 1;
    std::lock_guard lock(S().mutex);
    change(S());
    ApplyMouse();
    return 0;
}

}  // namespace

unsigned VioWrtCellStr(const VIOCELL* cells, unsigned count, unsigned row, unsigned column) {
    return T().screen->Write(cells, count, row, column);
}
unsigned VioWrtNCell(const VIOCELL& cell, unsigned count, unsigned row, unsigned column) {
    return T().screen->Fill(cell, count, row, column);
}
unsigned VioReadCellStr(VIOCELL* cells, unsigned count, unsigned row, unsigned column) {
    return T().screen->Read(cells, count, row, column);
}
unsigned VioScrollUp(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                     const VIOCELL& fill) {
    return T().screen->Scroll(top, left, bottom, right, lines, fill, true);
}
unsigned VioScrollDn(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                     const VIOCELL& fill) {
    return T().screen->Scroll(top, left, bottom, right, lines, fill, false);
}
unsigned VioSetCurPos(unsigned row, unsigned column) { return T().screen->SetCursor(row, column); }
unsigned VioGetCurPos(unsigned* row, unsigned* column) {
    T().screen->GetCursor(row, column);
    return 0;
}
unsigned VioSetCurType(const VIOCURSORINFO& info) {
    T().screen->SetCursorType(info);
    return 0;
}
unsigned VioGetCurType(VIOCURSORINFO* info) {
    *info = T().screen->GetCursorType();
    return 0;
}
void VioGetSize(unsigned* rows, unsigned* columns) { T().screen->Size(rows, columns); }
unsigned VioMoveView(int rows, int columns) { return T().screen->MoveView(rows, columns) ? 0 : 1; }
void VioShowHint(const char* text) { T().screen->ShowHint(text); }
void VioShowNotice(const char* text) { T().screen->ShowHint(text, true); }
void VioShowOverlay(unsigned layer, const VIOOVERLAY& overlay) { T().screen->ShowOverlay(layer, overlay); }
void VioHideOverlay(unsigned layer) { T().screen->HideOverlay(layer); }
void VioBeep() { T().screen->Beep(); }
void VioFlush() {
    if (S().TakenOver()) S().screen->Flush();
}

unsigned KbdCharIn(KBDKEYINFO* key, unsigned long timeoutMs) { return T().input->ReadKey(key, timeoutMs); }
unsigned KbdReadPasted(char* text, unsigned size) { return T().input->ReadPasted(text, size); }
unsigned KbdGetStatus(KBDINFO* info) {
    *info = S().keyboard;
    return 0;
}
unsigned KbdSetStatus(const KBDINFO* info) {
    // Only binary mode exists here; the rest of the record is kept as given.
    S().keyboard = *info;
    return 0;
}
void KbdSetQuitHandler(void (*handler)()) {
    Session& s = S();
    std::lock_guard lock(s.mutex);
    s.quitHandler = handler;
    if (s.TakenOver()) s.input->SetQuitHandler(handler);
}
void VioEnd() {
    Session& s = S();
    if (!s.TakenOver()) return;
    s.input.reset();
    s.screen.reset();  // draws the last frame
    tty::Leave();
}

void KbdSetCommandKeys(const char* letters) { T().input->SetCommandKeys(letters); }
const char* KbdQuitKeyName() { return T().input->QuitKeyName().c_str(); }
const char* KbdCommandPrefixName() { return T().input->CommandPrefixName().c_str(); }
const char* KbdScrollLockKeyName() { return T().input->ScrollLockKeyName().c_str(); }

unsigned MouOpen(unsigned short* handle) {
    if (!tty::InputIsTerminal() || !tty::OutputIsTerminal()) {
        *handle = 0;
        return 1;
    }
    *handle = kMouseHandle;
    return ChangeMouse(*handle, [](Session& s) { s.mouseOpen = true; });
}
unsigned MouClose(unsigned short handle) {
    return ChangeMouse(handle, [](Session& s) { s.mouseOpen = s.mouseShown = false; });
}
unsigned MouSetEventMask(unsigned short handle, unsigned short mask) {
    return ChangeMouse(handle, [mask](Session& s) { s.mouseMask = mask; });
}
unsigned MouDrawPtr(unsigned short handle) {
    return ChangeMouse(handle, [](Session& s) { s.mouseShown = true; });
}
unsigned MouReadEventQue(unsigned short handle, MOUEVENTINFO* event, unsigned long timeoutMs) {
    if (handle != kMouseHandle) {
        *event = MOUEVENTINFO{};
        return 1;
    }
    if (!S().TakenOver()) {
        // Nothing can be read before the terminal is taken over: wait as asked, within reason.
        *event = MOUEVENTINFO{};
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<unsigned long>(timeoutMs, 100)));
        return 0;
    }
    return S().input->ReadMouse(event, timeoutMs);
}
