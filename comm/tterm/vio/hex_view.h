// The text-mode terminal's hex view of the line: the bytes the host hands
// over (TM_HEX_RECEIVED, TM_HEX_SENT) as rows of 16, each with its offset
// in that direction, the bytes in hex and as characters (a byte that is no
// printable ASCII as '.'), received and sent in two colours, a row with the
// time of day before bytes that came after a pause of more than 100 ms, and
// a row for bytes the host left out (TM_HEX_SKIPPED). Only the newest rows
// are kept. The view is drawn as an overlay over the emulation's screen,
// which goes on under it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "vio/cell_canvas.h"

class HexView {
public:
    enum class Direction { Received, Sent };
    static constexpr std::size_t KeptRows = 1000;
    static constexpr std::uint32_t PauseMs = 100;
    static constexpr unsigned char ReceivedAttribute = 0x0A, SentAttribute = 0x0E, NoteAttribute = 0x03,
                                   TitleAttribute = 0x1F;

    // `timeOfDay`: milliseconds since the local midnight.
    void Add(Direction direction, std::string_view bytes, std::uint32_t timeOfDay);
    void Skipped(std::uint32_t received, std::uint32_t sent);
    // The newest rows that fit under the title row, the newest at the
    // bottom; the title names `backKey`, the key that leaves the view.
    CellCanvas Draw(unsigned rows, unsigned columns, const std::string& backKey) const;
    // One row as text, for the tests and the screen: "00000010  41 42 ...  |AB...|".
    std::string RowText(std::size_t index) const;
    std::size_t Rows() const { return rows_.size(); }

private:
    struct Row {
        enum class Kind { Bytes, Note } kind = Kind::Bytes;
        Direction direction = Direction::Received;
        std::uint64_t offset = 0;
        std::string bytes;  // up to 16
        std::string note;
    };
    void Note(std::string text);

    std::deque<Row> rows_;
    std::uint64_t offsets_[2] = {0, 0};
    bool seen_ = false;
    std::uint32_t last_ = 0;
    bool rowOpen_ = false;  // the last row may take more bytes of its direction
};
