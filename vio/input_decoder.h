// Turns the bytes a terminal sends for keys and mouse actions (xterm, VT220
// and Linux console key sequences, xterm modifier encodings, SGR 1006 mouse
// reports, UTF-8 text) into keyboard records and mouse events. Pure: the
// caller supplies the bytes and the clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vio/vio.h"

struct VioInput {
    enum Kind { Key, Mouse } kind;
    KBDKEYINFO key;
    MOUEVENTINFO mouse;
};

class InputDecoder {
public:
    // Decodes what is complete; an unfinished sequence waits for more bytes.
    void Feed(const char* bytes, std::size_t count, std::uint32_t now, std::vector<VioInput>& out);
    // True while an unfinished sequence waits.
    bool Pending() const { return !pending_.empty(); }
    // Nothing more came: a lone ESC is the Esc key, ESC x is Alt+x, the rest
    // of an unfinished sequence is dropped.
    void Flush(std::uint32_t now, std::vector<VioInput>& out);

private:
    // Length of the sequence at the start of pending_, 0 when unfinished.
    std::size_t DecodeOne(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodeEscape(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodeCsi(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodeUtf8(std::uint32_t now, std::vector<VioInput>& out);
    void Mouse(unsigned code, unsigned x, unsigned y, bool release, std::uint32_t now,
               std::vector<VioInput>& out);

    std::string pending_;
    bool button1_ = false;
    bool button2_ = false;
};

// The record of one plain key (a byte the terminal sent alone); fbStatus is 0
// for bytes that are no key.
KBDKEYINFO DecodeByteKey(unsigned char byte);
