// Turns the bytes a terminal sends for keys and mouse actions (xterm, VT220,
// rxvt and Linux console key sequences, xterm modifier encodings, SGR 1006 mouse
// reports, UTF-8 text) into keyboard records and mouse events. Pure: the
// caller supplies the bytes and the clock.
//
// An ESC that starts no known sequence is the Esc key and the key after it
// stays a key of its own: terminals send Alt+key as ESC and the key, and the
// programs on the line expect exactly those bytes. Text between the bracketed
// paste marks (ESC [ 200 ~ and ESC [ 201 ~) comes out as pasted characters
// (KBD_STATUS_PASTED), byte for byte, with no key sequence decoded in it:
// its UTF-8 stays UTF-8 (the bytes of one character come out together). A
// typed UTF-8 character becomes its code page 437 key, or, when the page has
// none, stays UTF-8 text of the same kind.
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
    // True while an unfinished key sequence waits for more bytes or for
    // Flush; inside a paste the rest of the paste is waited for instead.
    bool Pending() const { return !pending_.empty() && !pasting_; }
    // Nothing more came: a lone ESC is the Esc key, ESC [ and ESC O are Esc
    // and that character, the rest of an unfinished sequence is dropped.
    void Flush(std::uint32_t now, std::vector<VioInput>& out);

private:
    // Length of the sequence at the start of pending_, 0 when unfinished.
    std::size_t DecodeOne(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodeEscape(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodeCsi(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodeUtf8(std::uint32_t now, std::vector<VioInput>& out);
    std::size_t DecodePasted(std::uint32_t now, std::vector<VioInput>& out);
    // A character typed or pasted, by the mode the decoder is in.
    void PushText(unsigned char c, std::uint32_t now, std::vector<VioInput>& out) const;
    void Mouse(unsigned code, unsigned x, unsigned y, bool release, std::uint32_t now,
               std::vector<VioInput>& out);

    std::string pending_;
    bool pasting_ = false;
    bool button1_ = false;
    bool button2_ = false;
};

// The record of one plain key (a byte the terminal sent alone); fbStatus is 0
// for bytes that are no key.
KBDKEYINFO DecodeByteKey(unsigned char byte);
