// The session's clipboard: text the terminal copies to the host in pieces of
// 900 bytes, kept for the session and handed back, in the same pieces, when
// the terminal pastes. The terminal counts a closing NUL in what it copies;
// that NUL is not part of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/term_messages.h"

namespace host {

class Clipboard {
public:
    // Copies larger than this are refused: no screen selection comes near it.
    static constexpr std::uint32_t MaxCopy = 1u << 20;

    // Starts taking `count` bytes; false (and nothing started) when too many.
    bool BeginCopy(std::uint32_t count);
    bool Copying() const { return copying_; }
    // One TM_CLIPBOARD_DATA piece of the copy. A piece out of order or past
    // the count abandons the copy (false) and keeps the old text.
    bool AddPiece(const PipeMessage& piece);
    void AbandonCopy() { copying_ = false, incoming_.clear(); }

    const std::string& Text() const { return text_; }
    // The TM_CLIPBOARD_DATA records of a paste: full pieces, then a short
    // one, which is empty when the text fills its last piece (or is empty),
    // since the terminal stops reading at the first piece below 900 bytes.
    std::vector<PipeMessage> PastePieces() const;

private:
    void FinishCopy();

    std::string text_;
    std::string incoming_;
    std::uint32_t expected_ = 0;
    bool copying_ = false;
};

}  // namespace host
