/*
 * Gathers a copy in a buffer of its own and replaces the kept text only once the announced count
 * has arrived, so an abandoned copy leaves the old text alone; a paste cuts the text up again.
 */
#include "host/session/clipboard.h"

#include <algorithm>

namespace host {

bool Clipboard::BeginCopy(std::uint32_t count) {
    AbandonCopy();
    if (count > MaxCopy) return false;
    expected_ = count;
    copying_ = true;
    if (count == 0) FinishCopy();
    return true;
}

bool Clipboard::AddPiece(const PipeMessage& piece) {
    if (!copying_) return false;
    // incoming_ never grows past expected_, so the subtraction cannot wrap.
    if (piece.code != TM_CLIPBOARD_DATA || piece.p1 != incoming_.size() || piece.p2 > PipeMessage::DataSize ||
        piece.p2 > expected_ - incoming_.size()) {
        AbandonCopy();
        return false;
    }
    incoming_.append(piece.data.data(), piece.p2);
    if (incoming_.size() == expected_) FinishCopy();
    return true;
}

void Clipboard::FinishCopy() {
    if (!incoming_.empty() && incoming_.back() == '\0') incoming_.pop_back();
    text_ = std::move(incoming_);
    incoming_.clear();
    copying_ = false;
}

std::vector<PipeMessage> Clipboard::PastePieces() const {
    std::vector<PipeMessage> pieces;
    std::size_t offset = 0;
    for (;;) {
        // With pieces of 900 bytes, a text of 1800 goes out as 900, 900 and an empty one that ends
        // the loop.
        std::size_t used = std::min(PipeMessage::DataSize, text_.size() - offset);
        pieces.push_back(PipeMessage::Long(TM_CLIPBOARD_DATA, static_cast<std::uint32_t>(offset),
                                           static_cast<std::uint32_t>(used), text_.data() + offset, used));
        offset += used;
        if (used < PipeMessage::DataSize) return pieces;
    }
}

}  // namespace host
