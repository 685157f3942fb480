// How the message pipe's longer records are laid out, by the host and its
// terminals alike: data made of texts that are each NUL-terminated, one after
// the other; and a record too long for one message sent as pieces of the same
// code, p1 = the bytes of data in this piece, p2 = 1 on the last piece, else
// 0, the pieces' data joined being the whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/term_messages.h"

namespace record_fields {

// The NUL-terminated texts of `data`, in order; an unterminated tail counts
// as one more text.
inline std::vector<std::string> SplitFields(const std::string& data) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();
        fields.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

inline std::string JoinFields(const std::vector<std::string>& fields) {
    std::string data;
    for (const std::string& field : fields) data.append(field).push_back('\0');
    return data;
}

// The records that carry `data` (one at least).
inline std::vector<PipeMessage> Pieces(std::uint32_t code, const std::string& data) {
    std::vector<PipeMessage> pieces;
    std::size_t offset = 0;
    do {
        std::size_t count = std::min(PipeMessage::DataSize, data.size() - offset);
        bool last = offset + count == data.size();
        pieces.push_back(PipeMessage::Long(code, static_cast<std::uint32_t>(count), last ? 1 : 0,
                                           data.data() + offset, count));
        offset += count;
    } while (offset < data.size());
    return pieces;
}

// Joins the pieces of one code as they arrive. A piece of another code or
// form, or one that takes the whole past `largest` bytes, drops what came
// before it.
class PieceAssembler {
public:
    enum class Step { More, Complete, Malformed };

    PieceAssembler(std::uint32_t code, std::size_t largest) : code_(code), largest_(largest) {}

    Step Add(const PipeMessage& piece) {
        if (piece.code != code_ || !piece.isLong || piece.p1 > PipeMessage::DataSize ||
            data_.size() + piece.p1 > largest_) {
            data_.clear();
            return Step::Malformed;
        }
        data_.append(piece.data.data(), piece.p1);
        return piece.p2 == 1 ? Step::Complete : Step::More;
    }
    // After Complete: the data joined, which starts the next record afresh.
    std::string Take() {
        std::string data = std::move(data_);
        data_.clear();
        return data;
    }

private:
    std::uint32_t code_;
    std::size_t largest_;
    std::string data_;
};

}  // namespace record_fields
