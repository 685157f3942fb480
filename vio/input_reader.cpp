/*
 * Turns the bytes read from standard input into queued keys and mouse events for the program.
 * ReadInput feeds the decoder, EndEscape flushes it when the wait for the rest of a sequence is
 * over, and both hand the results to Decoded. Keys go on to HandleKey, which takes out the quit
 * key, the command prefix and the scroll lock key before Deliver queues the rest; mouse events go
 * to a queue of their own. The resize signal only writes to a pipe, and ReadWake does the resizing
 * later, outside the signal handler.
 */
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
// until the program has taken some, so a paste of any size waits in the
// terminal's own buffers instead of being lost.
constexpr std::size_t kKeyQueueLimit = std::size_t{1} << 18;
constexpr std::size_t kMouseQueueLimit = 512;
// A signal handler is given no object, so this end of the pipe is kept at file level and one
// reader at a time can be woken through it.
int wakeWrite = -1;  // written by the resize signal

extern "C" void OnWindowChange(int) {
    int saved = errno;
    char c = 'w';
    // The pipe does not block, so when it is full the write fails; the bytes already in it still
    // wake the reader.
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
    // A two-key setting parses but is refused here, because HandleKey compares a single key with
    // this one.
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
    // wakeWrite is set before the handler goes in, so the first signal already finds the pipe.
    sigaction(SIGWINCH, &action, nullptr);
    reading_ = true;
}

InputReader::~InputReader() {
    if (wakeRead_ >= 0) {
        // The handler goes before the pipe is closed; a signal in between could otherwise write to
        // a descriptor number used again for something else.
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

int InputReader::InputDescriptor() const {
    // The limit is looked at only before a read, so the keys of one read can take the queue a
    // little past it without loss.
    return reading_ && keys_.size() < kKeyQueueLimit ? STDIN_FILENO : -1;
}

int InputReader::MillisecondsToEscapeEnd() const {
    if (!decoder_.Pending()) return -1;
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        escapeSince_)
                      .count();
    // After 12 ms of waiting 18 remain; from 30 on the answer is 0, since a negative one would
    // mean that nothing waits.
    return waited >= kEscapeWaitMs ? 0 : static_cast<int>(kEscapeWaitMs - waited);
}

void InputReader::ReadInput() {
    char buffer[4096];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        // The user's terminal is gone: nobody can type any more.
        reading_ = false;
        Quit();
        return;
    }
    const bool wasPending = decoder_.Pending();
    std::vector<VioInput> decoded;
    decoder_.Feed(buffer, static_cast<std::size_t>(got), Now(), decoded);
    // The wait counts from the first unfinished byte: more bytes of a sequence still unfinished do
    // not start it again.
    if (!wasPending && decoder_.Pending()) escapeSince_ = std::chrono::steady_clock::now();
    Decoded(decoded);
}

void InputReader::EndEscape() {
    std::vector<VioInput> decoded;
    decoder_.Flush(Now(), decoded);
    Decoded(decoded);
}

void InputReader::ReadWake() {
    char c;
    bool resized = false;
    while (read(wakeRead_, &c, 1) == 1) resized = true;
    winsize size{};
    if (resized && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) screen_.Resize(size.ws_row, size.ws_col);
}

void InputReader::Decoded(const std::vector<VioInput>& decoded) {
    for (const VioInput& in : decoded) {
        if (in.kind == VioInput::Key) {
            HandleKey(in.key);
            continue;
        }
        MOUEVENTINFO event = in.mouse;
        screen_.ViewToScreen(&event.row, &event.col);
        // An event with no bits in fs has nothing to test against the mask, so it passes whatever
        // the mask is.
        if (mouseOpen_ && (event.fs == 0 || (event.fs & mouseMask_)) && mouse_.size() < kMouseQueueLimit)
            mouse_.push_back(event);
    }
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
        // The state changes before Deliver runs, because Deliver stamps it on the report.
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
    // The quit key is tried before the command letters, so it wins when the same letter is in
    // both.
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
    // No command after all: after C-] x the program gets both keys, the second one from the
    // caller; after C-] C-] it gets one C-].
    Deliver(heldKey_);
    return commandPrefix_.Matches(key, 0);  // the prefix twice: the prefix itself
}

bool InputReader::IsCommandLetter(const KBDKEYINFO& key) {
    if (key.chChar == 0 || (key.fbStatus & KBD_STATUS_EXTENDED) || (key.fsState & (KBD_CTRL | KBD_ALT)))
        return false;
    char letter = static_cast<char>(std::tolower(key.chChar));
    return commandLetters_.find(letter) != std::string::npos;
}

void InputReader::SetCommandKeys(const std::string& letters) { commandLetters_ = letters; }

// Each key queued passes here, so its scroll lock bit comes from the reader's own toggle.
void InputReader::Deliver(KBDKEYINFO key) {
    if (scrollLockOn_)
        key.fsState |= KBD_SCROLL_LOCK;
    else
        key.fsState &= static_cast<unsigned short>(~KBD_SCROLL_LOCK);
    keys_.push_back(key);
}

void InputReader::Quit() {
    if (quitDone_) return;
    // Set before the call, so a Quit from within the handler does nothing.
    quitDone_ = true;
    if (quitHandler_) quitHandler_();
}

bool InputReader::TakeKey(KBDKEYINFO& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

bool InputReader::TakeMouse(MOUEVENTINFO& event) {
    if (mouse_.empty()) return false;
    event = mouse_.front();
    mouse_.pop_front();
    return true;
}

unsigned InputReader::ReadPasted(char* text, unsigned size) {
    unsigned count = 0;
    // The first typed key ends the run and stays at the front for TakeKey.
    for (; count < size && !keys_.empty() && (keys_.front().fbStatus & KBD_STATUS_PASTED); ++count) {
        text[count] = static_cast<char>(keys_.front().chChar);
        keys_.pop_front();
    }
    return count;
}

void InputReader::SetMouse(bool open, unsigned short mask) {
    mouseOpen_ = open;
    mouseMask_ = mask;
    if (!open) mouse_.clear();
}

void InputReader::SetQuitHandler(void (*handler)()) { quitHandler_ = handler; }
