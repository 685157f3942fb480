#include "vio/input_reader.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "charset/scan_codes.h"
#include "vio/shadow_screen.h"
#include "vio/tty.h"

namespace {

constexpr const char* kDefaultScrollLockKey = "F12";
constexpr const char* kDefaultQuitKey = "C-] q";
constexpr const char* kDefaultPrefix = "C-]";  // of the command keys, when the quit key is a single key
constexpr int kEscapeWaitMs = 30;              // how long a lone ESC waits for the rest of a sequence
// Keys waiting for the program: beyond this many the terminal is not read
// until the program has taken half of them, so a paste of any size waits in
// the terminal's own buffers instead of being lost. Until then every key is
// looked at as it comes, so the quit key works while the program is stuck.
constexpr std::size_t kKeyQueueLimit = std::size_t{1} << 18;
constexpr std::size_t kMouseQueueLimit = 512;
// What the wake pipe carries.
constexpr char kWakeQuit = 'q', kWakeResize = 'w', kWakeRoom = 'r';

int wakeWrite = -1;  // written by the resize signal, by a reader of keys that made room, by the destructor

extern "C" void OnWindowChange(int) {
    int saved = errno;
    char c = kWakeResize;
    if (wakeWrite >= 0 && write(wakeWrite, &c, 1) < 0) {}
    errno = saved;
}

void Configure(KeySetting& setting, const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (!value || !setting.Parse(value)) setting.Parse(fallback);
}

}  // namespace

InputReader::InputReader(ShadowScreen& screen) : screen_(screen), start_(std::chrono::steady_clock::now()) {
    Configure(scrollLock_, "KALTRIX_SCROLL_LOCK_KEY", kDefaultScrollLockKey);
    if (scrollLock_.Length() != 1) scrollLock_.Parse(kDefaultScrollLockKey);
    Configure(quit_, "KALTRIX_QUIT_KEY", kDefaultQuitKey);
    if (quit_.Length() == 2)
        commandPrefix_ = quit_.FirstKey();
    else
        commandPrefix_.Parse(kDefaultPrefix);
    if (!tty::InputIsTerminal()) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead_ = fds[0];
    wakeWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = OnWindowChange;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
    thread_ = std::thread(&InputReader::Loop, this);
}

InputReader::~InputReader() {
    if (thread_.joinable()) {
        char c = kWakeQuit;
        if (write(wakeWrite, &c, 1) < 0) {}
        thread_.join();
    }
    if (wakeRead_ >= 0) {
        signal(SIGWINCH, SIG_DFL);
        close(wakeRead_);
        close(wakeWrite);
        wakeWrite = -1;
    }
}

std::uint32_t InputReader::Now() const {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    return static_cast<std::uint32_t>(ms.count()) + 1;
}

void InputReader::Loop() {
    std::vector<VioInput> decoded;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{KeysHaveRoom() ? STDIN_FILENO : -1, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int n = poll(fds, 2, decoder_.Pending() ? kEscapeWaitMs : -1);
        if (n < 0 && errno != EINTR) break;
        decoded.clear();
        if (n == 0) decoder_.Flush(Now(), decoded);
        if (n > 0 && (fds[1].revents & POLLIN)) {
            char c;
            bool resized = false;
            while (read(wakeRead_, &c, 1) == 1) {
                if (c == kWakeQuit) return;
                if (c == kWakeResize) resized = true;
            }
            winsize size{};
            if (resized && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
                screen_.Resize(size.ws_row, size.ws_col);
        }
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0 && !(got < 0 && (errno == EINTR || errno == EAGAIN))) {
                // The user's terminal is gone: nobody can type any more.
                Quit();
                return;
            }
            if (got > 0) decoder_.Feed(buffer, static_cast<std::size_t>(got), Now(), decoded);
        }
        for (const VioInput& in : decoded) {
            if (in.kind == VioInput::Key) {
                HandleKey(in.key);
                continue;
            }
            MOUEVENTINFO event = in.mouse;
            screen_.ViewToScreen(&event.row, &event.col);
            std::lock_guard lock(mutex_);
            if (mouseOpen_ && (event.fs == 0 || (event.fs & mouseMask_)) &&
                mouse_.size() < kMouseQueueLimit) {
                mouse_.push_back(event);
                arrived_.notify_all();
            }
        }
    }
}

bool InputReader::KeysHaveRoom() {
    std::lock_guard lock(mutex_);
    inputWaits_ = keys_.size() >= kKeyQueueLimit;
    return !inputWaits_;
}

void InputReader::HandleKey(KBDKEYINFO key) {
    screen_.ClearHint();
    if (key.fbStatus & KBD_STATUS_PASTED) {
        // Pasted text is never one of the reader's own keys.
        if (prefixHeld_) Deliver(heldKey_);
        prefixHeld_ = false;
        Deliver(key);
        return;
    }
    if (prefixHeld_) {
        prefixHeld_ = false;
        if (HandleKeyAfterPrefix(key)) return;
    } else if (quit_.Length() == 1 && quit_.Matches(key, 0)) {
        Quit();
        return;
    } else if (commandPrefix_.Matches(key, 0)) {
        prefixHeld_ = true;
        heldKey_ = key;
        return;
    }
    if (scrollLock_.Matches(key, 0)) {
        scrollLockOn_ = !scrollLockOn_;
        KBDKEYINFO report{};
        report.chScan = scan::ScrollLock;
        report.fbStatus = KBD_STATUS_SHIFT_REPORT | KBD_STATUS_FINAL_CHAR;
        report.time = key.time;
        Deliver(report);
        return;
    }
    Deliver(key);
}

bool InputReader::HandleKeyAfterPrefix(const KBDKEYINFO& key) {
    if (quit_.Length() == 2 && quit_.Matches(key, 1)) {
        Quit();
        return true;
    }
    if (IsCommandLetter(key)) {
        KBDKEYINFO command{};
        command.chChar = static_cast<unsigned char>(std::tolower(key.chChar));
        command.fbStatus = KBD_STATUS_COMMAND | KBD_STATUS_FINAL_CHAR;
        command.time = key.time;
        Deliver(command);
        return true;
    }
    Deliver(heldKey_);
    return commandPrefix_.Matches(key, 0);  // the prefix twice: the prefix itself
}

bool InputReader::IsCommandLetter(const KBDKEYINFO& key) {
    if (key.chChar == 0 || (key.fbStatus & KBD_STATUS_EXTENDED) || (key.fsState & (KBD_CTRL | KBD_ALT)))
        return false;
    char letter = static_cast<char>(std::tolower(key.chChar));
    std::lock_guard lock(mutex_);
    return commandLetters_.find(letter) != std::string::npos;
}

void InputReader::SetCommandKeys(const std::string& letters) {
    std::lock_guard lock(mutex_);
    commandLetters_ = letters;
}

void InputReader::Deliver(KBDKEYINFO key) {
    if (scrollLockOn_)
        key.fsState |= KBD_SCROLL_LOCK;
    else
        key.fsState &= static_cast<unsigned short>(~KBD_SCROLL_LOCK);
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
    arrived_.notify_all();
}

void InputReader::Quit() {
    void (*handler)() = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (quitDone_) return;
        quitDone_ = true;
        handler = quitHandler_;
    }
    if (handler) handler();
}

template <class T>
unsigned InputReader::Take(std::deque<T>& queue, T* item, unsigned long timeoutMs) {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return !queue.empty(); };
    if (timeoutMs == VIO_WAIT)
        arrived_.wait(lock, ready);
    else if (timeoutMs > 0)
        arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    *item = T{};
    if (queue.empty()) return 0;
    *item = queue.front();
    queue.pop_front();
    return 0;
}

unsigned InputReader::ReadKey(KBDKEYINFO* key, unsigned long timeoutMs) {
    unsigned result = Take(keys_, key, timeoutMs);
    std::lock_guard lock(mutex_);
    WakeIfRoom();
    return result;
}

unsigned InputReader::ReadPasted(char* text, unsigned size) {
    std::lock_guard lock(mutex_);
    unsigned count = 0;
    for (; count < size && !keys_.empty() && (keys_.front().fbStatus & KBD_STATUS_PASTED); ++count) {
        text[count] = static_cast<char>(keys_.front().chChar);
        keys_.pop_front();
    }
    WakeIfRoom();
    return count;
}

void InputReader::WakeIfRoom() {
    if (!inputWaits_ || keys_.size() > kKeyQueueLimit / 2) return;
    inputWaits_ = false;
    char c = kWakeRoom;
    if (write(wakeWrite, &c, 1) < 0) {}
}

unsigned InputReader::ReadMouse(MOUEVENTINFO* event, unsigned long timeoutMs) {
    return Take(mouse_, event, timeoutMs);
}

void InputReader::SetMouse(bool open, unsigned short mask) {
    std::lock_guard lock(mutex_);
    mouseOpen_ = open;
    mouseMask_ = mask;
    if (!open) mouse_.clear();
}

void InputReader::SetQuitHandler(void (*handler)()) {
    std::lock_guard lock(mutex_);
    quitHandler_ = handler;
}
