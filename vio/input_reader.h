// The keyboard and mouse of the text-mode screen: reads the user's terminal
// when the program's event loop finds it readable, decodes keys and mouse
// reports, handles the stand-in keys (Scroll Lock, quit) and queues the rest
// for KbdCharIn and MouReadEventQue. It runs on the loop's thread and has no
// thread or lock of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "vio/input_decoder.h"
#include "vio/key_setting.h"
#include "vio/vio.h"

class ShadowScreen;

class InputReader {
public:
    explicit InputReader(ShadowScreen& screen);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // The event loop's part: the descriptor to poll for input (-1 while the
    // key queue is full or there is no terminal), the one the resize signal
    // wakes, how long a lone ESC may wait for the rest of its sequence (-1:
    // none waits), and what to do when each is due.
    int InputDescriptor() const;
    int WakeDescriptor() const { return wakeRead_; }
    int MillisecondsToEscapeEnd() const;
    void ReadInput();
    void ReadWake();
    void EndEscape();

    // A waiting key or mouse event, without waiting; false when none waits.
    bool TakeKey(KBDKEYINFO& key);
    bool TakeMouse(MOUEVENTINFO& event);
    bool MouseWaiting() const { return !mouse_.empty(); }
    unsigned ReadPasted(char* text, unsigned size);
    void SetMouse(bool open, unsigned short mask);
    void SetQuitHandler(void (*handler)());
    void SetCommandKeys(const std::string& letters);
    const std::string& QuitKeyName() const { return quit_.Name(); }
    const std::string& CommandPrefixName() const { return commandPrefix_.Name(); }
    const std::string& ScrollLockKeyName() const { return scrollLock_.Name(); }

private:
    void Decoded(const std::vector<VioInput>& decoded);
    void HandleKey(KBDKEYINFO key);
    // After the prefix: the quit key's second key, a command letter, or the
    // prefix given to the program with the key; true when `key` was taken.
    bool HandleKeyAfterPrefix(const KBDKEYINFO& key);
    bool IsCommandLetter(const KBDKEYINFO& key);
    void Deliver(KBDKEYINFO key);
    void Quit();
    std::uint32_t Now() const;

    ShadowScreen& screen_;
    InputDecoder decoder_;
    KeySetting scrollLock_, quit_;
    KeySetting commandPrefix_;  // the quit key's first key, or the default prefix
    std::string commandLetters_;
    bool scrollLockOn_ = false;
    bool prefixHeld_ = false;
    KBDKEYINFO heldKey_{};
    bool reading_ = false;  // standard input is a terminal and still there
    std::chrono::steady_clock::time_point escapeSince_{};

    std::deque<KBDKEYINFO> keys_;
    std::deque<MOUEVENTINFO> mouse_;
    bool mouseOpen_ = false;
    unsigned short mouseMask_ = 0;
    void (*quitHandler_)() = nullptr;
    bool quitDone_ = false;

    const std::chrono::steady_clock::time_point start_;
    int wakeRead_ = -1;
};
