// The input thread of the text-mode screen: reads the user's terminal,
// decodes keys and mouse reports, handles the stand-in keys (Scroll Lock,
// quit) and queues the rest for KbdCharIn and MouReadEventQue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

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

    unsigned ReadKey(KBDKEYINFO* key, unsigned long timeoutMs);
    unsigned ReadPasted(char* text, unsigned size);
    unsigned ReadMouse(MOUEVENTINFO* event, unsigned long timeoutMs);
    void SetMouse(bool open, unsigned short mask);
    void SetQuitHandler(void (*handler)());
    void SetCommandKeys(const std::string& letters);
    const std::string& QuitKeyName() const { return quit_.Name(); }
    const std::string& CommandPrefixName() const { return commandPrefix_.Name(); }
    const std::string& ScrollLockKeyName() const { return scrollLock_.Name(); }

private:
    void Loop();
    // False, and the reader marked as waiting, while the key queue is full.
    bool KeysHaveRoom();
    // Lets the reader go on once the program has taken enough keys; called
    // with mutex_ held.
    void WakeIfRoom();
    void HandleKey(KBDKEYINFO key);
    // After the prefix: the quit key's second key, a command letter, or the
    // prefix given to the program with the key; true when `key` was taken.
    bool HandleKeyAfterPrefix(const KBDKEYINFO& key);
    bool IsCommandLetter(const KBDKEYINFO& key);
    void Deliver(KBDKEYINFO key);
    void Quit();
    std::uint32_t Now() const;
    template <class T>
    unsigned Take(std::deque<T>& queue, T* item, unsigned long timeoutMs);

    ShadowScreen& screen_;
    InputDecoder decoder_;
    KeySetting scrollLock_, quit_;
    KeySetting commandPrefix_;    // the quit key's first key, or the default prefix
    std::string commandLetters_;  // under mutex_
    bool scrollLockOn_ = false;
    bool prefixHeld_ = false;
    KBDKEYINFO heldKey_{};

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<KBDKEYINFO> keys_;
    bool inputWaits_ = false;  // the terminal is not read until the program takes keys
    std::deque<MOUEVENTINFO> mouse_;
    bool mouseOpen_ = false;
    unsigned short mouseMask_ = 0;
    void (*quitHandler_)() = nullptr;
    bool quitDone_ = false;

    const std::chrono::steady_clock::time_point start_;
    int wakeRead_ = -1;
    std::thread thread_;
};
