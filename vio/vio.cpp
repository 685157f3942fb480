// The vio calls over one session object: the shadow screen, the input
// reader and the event loop that serves both and the program's own
// descriptors on the calling thread, and the user's terminal, given back
// when the program ends.
#include "vio/vio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "vio/input_reader.h"
#include "vio/shadow_screen.h"
#include "vio/tty.h"

namespace {

constexpr unsigned kDefaultRows = 25;
constexpr unsigned kDefaultColumns = 80;

using Clock = std::chrono::steady_clock;

struct Watch {
    int fd;
    std::function<void()> onReadable;
    bool paused = false;
    bool busy = false;  // its handler runs (and may wait in the loop itself)
};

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
        if (!takenOver) TakeOver();
        return *this;
    }
    bool TakenOver() const { return takenOver; }
    // One turn of the loop: waits at most timeoutMs (VIO_WAIT: no limit) for
    // input, a watched descriptor or the frame timer, and serves what came.
    // True when a watch's handler ran (it may have changed what the caller
    // waits for).
    bool RunOnce(unsigned long timeoutMs);

    std::unique_ptr<ShadowScreen> screen;
    std::unique_ptr<InputReader> input;
    // Settings made before the takeover, applied by it.
    KBDINFO keyboard{sizeof(KBDINFO), KEYBOARD_BINARY_MODE, 0, 0, 0};
    void (*quitHandler)() = nullptr;
    bool mouseOpen = false, mouseShown = false;
    unsigned short mouseMask = 0;
    std::vector<Watch> watches;
    std::function<void()> mouseHandler;
    bool mouseHandlerBusy = false;
    struct Timer {
        Clock::duration period{};
        Clock::time_point next{};
        std::function<void()> handler;
        bool busy = false;
    } timer;

private:
    void TakeOver();
    bool ServeWatches(const std::vector<pollfd>& polled, std::size_t first);
    int MillisecondsToTimer() const;
    void RunTimer();
    bool takenOver = false;
};

Session& S() {
    static Session session;
    return session;
}

Session& T() { return S().Terminal(); }

void Session::TakeOver() {
    takenOver = true;
    tty::Enter();
    unsigned rows = kDefaultRows, columns = kDefaultColumns;
    winsize size{};
    if (tty::OutputIsTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    screen = std::make_unique<ShadowScreen>(rows, columns, tty::OutputIsTerminal());
    input = std::make_unique<InputReader>(*screen);
    input->SetQuitHandler(quitHandler);
    input->SetMouse(mouseOpen, mouseMask);
    screen->SetMouseReports(mouseShown);
}

int Earliest(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

bool Session::RunOnce(unsigned long timeoutMs) {
    std::vector<pollfd> polled;
    polled.push_back({input->InputDescriptor(), POLLIN, 0});
    polled.push_back({input->WakeDescriptor(), POLLIN, 0});
    for (const Watch& watch : watches) polled.push_back({watch.paused || watch.busy ? -1 : watch.fd, POLLIN, 0});
    int wait = timeoutMs == VIO_WAIT ? -1 : static_cast<int>(std::min<unsigned long>(timeoutMs, 60'000));
    wait = Earliest(wait, screen->MillisecondsToFrame(Clock::now()));
    wait = Earliest(wait, input->MillisecondsToEscapeEnd());
    wait = Earliest(wait, MillisecondsToTimer());
    // A mouse event left for a handler that was busy is served now.
    if (mouseHandler && !mouseHandlerBusy && input->MouseWaiting()) wait = 0;
    const int n = poll(polled.data(), polled.size(), wait);
    bool served = false;
    if (n > 0) {
        if (polled[1].revents & POLLIN) input->ReadWake();
        if (polled[0].revents & (POLLIN | POLLHUP | POLLERR)) input->ReadInput();
        served = ServeWatches(polled, 2);
    }
    if (input->MillisecondsToEscapeEnd() == 0) input->EndEscape();
    if (mouseHandler && !mouseHandlerBusy && input->MouseWaiting()) {
        mouseHandlerBusy = true;
        std::function<void()> handler = mouseHandler;
        handler();
        mouseHandlerBusy = false;
        served = true;
    }
    RunTimer();
    screen->Tick(Clock::now());
    return served || (n < 0 && errno == EINTR);
}

int Session::MillisecondsToTimer() const {
    if (!timer.handler || timer.busy) return -1;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(timer.next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}

void Session::RunTimer() {
    const Clock::time_point now = Clock::now();
    if (!timer.handler || timer.busy || now < timer.next) return;
    // Ticks missed while the loop was held up are not made up for.
    do timer.next += timer.period;
    while (timer.next <= now);
    timer.busy = true;
    std::function<void()> handler = timer.handler;
    handler();
    timer.busy = false;
}

bool Session::ServeWatches(const std::vector<pollfd>& polled, std::size_t first) {
    // Handlers may add or remove watches: each is found again by descriptor.
    std::vector<int> ready;
    for (std::size_t i = first; i < polled.size(); ++i)
        if (polled[i].fd >= 0 && (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) ready.push_back(polled[i].fd);
    for (int fd : ready) {
        auto at = std::find_if(watches.begin(), watches.end(), [fd](const Watch& w) { return w.fd == fd; });
        if (at == watches.end() || at->paused || at->busy) continue;
        at->busy = true;
        std::function<void()> handler = at->onReadable;
        handler();
        at = std::find_if(watches.begin(), watches.end(), [fd](const Watch& w) { return w.fd == fd; });
        if (at != watches.end()) at->busy = false;
    }
    return !ready.empty();
}

constexpr unsigned short kMouseHandle = 1;

// Mouse settings go to the session and, once it has the terminal, to the reader and screen.
void ApplyMouse() {
    Session& s = S();
    if (!s.TakenOver()) return;
    s.input->SetMouse(s.mouseOpen, s.mouseMask);
    s.screen->SetMouseReports(s.mouseShown);
}

// A mouse call on the open handle: changes the session's mouse settings and applies them.
template <class Change>
unsigned ChangeMouse(unsigned short handle, Change change) {
    if (handle != kMouseHandle) return 1;
    change(S());
    ApplyMouse();
    return 0;
}

// Runs the loop until `ready` says so, the time is up, or a watch's handler
// has run; true when `ready` said so.
template <class Ready>
bool WaitInLoop(unsigned long timeoutMs, Ready ready) {
    Session& s = T();
    if (ready()) return true;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs == VIO_WAIT ? 0 : timeoutMs);
    for (bool first = true;; first = false) {
        unsigned long left = VIO_WAIT;
        if (timeoutMs != VIO_WAIT) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
            if (ms <= 0 && !first) return ready();
            left = static_cast<unsigned long>(std::max<long long>(ms, 0));
        }
        const bool served = s.RunOnce(left);
        if (ready()) return true;
        if (served) return false;
    }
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
unsigned VioSetScreenSize(unsigned rows, unsigned columns) {
    if (rows == 0 || columns == 0) return 1;
    T().screen->SetScreenSize(rows, columns);
    return 0;
}
unsigned VioMoveView(int rows, int columns) { return T().screen->MoveView(rows, columns) ? 0 : 1; }
void VioShowHint(const char* text) { T().screen->ShowHint(text); }
void VioShowNotice(const char* text) { T().screen->ShowHint(text, true); }
void VioSetStatusLine(const char* text) {
    if (!text) {
        T().screen->SetStatusLine(nullptr);
        return;
    }
    const std::string line(text);
    T().screen->SetStatusLine(&line);
}
void VioShowOverlay(unsigned layer, const VIOOVERLAY& overlay) { T().screen->ShowOverlay(layer, overlay); }
void VioHideOverlay(unsigned layer) { T().screen->HideOverlay(layer); }
void VioBeep() { T().screen->Beep(); }
void VioFlush() {
    if (S().TakenOver()) S().screen->Flush();
}

unsigned KbdCharIn(KBDKEYINFO* key, unsigned long timeoutMs) {
    *key = KBDKEYINFO{};
    WaitInLoop(timeoutMs, [key] { return S().input->TakeKey(*key); });
    return 0;
}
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
    *event = MOUEVENTINFO{};
    if (handle != kMouseHandle) return 1;
    WaitInLoop(timeoutMs, [event] { return S().input->TakeMouse(*event); });
    return 0;
}
void MouSetEventHandler(std::function<void()> handler) { S().mouseHandler = std::move(handler); }

void VioWatch(int fd, std::function<void()> onReadable) {
    if (fd < 0) return;
    VioUnwatch(fd);
    S().watches.push_back({fd, std::move(onReadable)});
}
void VioUnwatch(int fd) {
    auto& watches = S().watches;
    std::erase_if(watches, [fd](const Watch& w) { return w.fd == fd; });
}
void VioPauseWatch(int fd, bool paused) {
    for (Watch& watch : S().watches)
        if (watch.fd == fd) watch.paused = paused;
}
void VioSetTimer(unsigned long periodMs, std::function<void()> handler, unsigned long firstMs) {
    Session::Timer& timer = S().timer;
    timer.period = std::chrono::milliseconds(periodMs);
    timer.handler = periodMs > 0 ? std::move(handler) : nullptr;
    timer.next = Clock::now() + std::chrono::milliseconds(firstMs);
}
void VioWaitEvents(unsigned long timeoutMs) {
    WaitInLoop(timeoutMs, [] { return false; });
}
