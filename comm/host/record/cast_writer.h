// The cast format: an asciicast v2 recording, which asciinema plays and
// prints. The header gives the terminal's size, the start as a Unix time and
// TERM; each read of what the terminal was shown is one [seconds, "o",
// text] event, a change of size an "r" event, what was sent (when the
// capture records input) an "i" event, and a file transfer, whose bytes are
// not recorded, an "m" marker that says so. Texts are UTF-8, as the format
// wants: a code page 437 line's upper half becomes its characters, a UTF-8
// line's bytes pass as they came (a character cut between two reads waits
// for its rest; a malformed byte becomes U+FFFD).
#pragma once

#include <string>
#include <string_view>

#include "host/record/capture_writer.h"

namespace host {

// Appends `text` as a JSON string, quotes included; `text` is valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// The longest start of `bytes` made of whole UTF-8 characters, each
// malformed byte as U+FFFD; what may be the start of a character cut off
// at the end is left in `held` for the next call (and a held start that the
// next bytes do not complete is malformed).
class Utf8Text {
public:
    std::string Take(std::string_view bytes);
    // What is held, as U+FFFD, once no more comes.
    std::string Rest();

private:
    std::string held_;
};

class CastWriter final : public CaptureWriter {
public:
    CastWriter(const CaptureSetup& setup, CaptureFile& file);
    void Take(const CaptureItem& item) override;
    void Finish() override;

private:
    void Event(const CaptureItem& item, const char* code, std::string_view text);

    const CaptureSetup setup_;
    CaptureFile& file_;
    Utf8Text utf8_, inputUtf8_;
    std::string line_;
};

}  // namespace host
