/*
 * Turns timed chunks of bytes from two directions into a bounded list of rows and draws the tail
 * of that list. Added bytes fill the last row while it is open, has space and is of the same
 * direction, and otherwise start a new one; notes for pauses and gaps close it. Each direction has
 * its own running offset, which a gap also advances. Drawing formats the stored bytes afresh and
 * changes no state.
 */
#include "tterm/vio/hex_view.h"

#include <cstdio>

namespace {

constexpr std::uint32_t kDay = 24u * 60 * 60 * 1000;
constexpr std::size_t kPerRow = 16;

// The hours wrap at 24; 3723004 gives 01:02:03.004.
std::string Clock(std::uint32_t ms) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

}  // namespace

void HexView::Note(std::string text) {
    Row row;
    row.kind = Row::Kind::Note;
    row.note = std::move(text);
    rows_.push_back(std::move(row));
    // Bytes after a note start a new row, even if the row before it had space.
    rowOpen_ = false;
    while (rows_.size() > KeptRows) rows_.pop_front();
}

// The elapsed time is taken modulo a day: a last time of 86399950 and a new one of 20 give 70 ms,
// so no time row is added.
void HexView::Add(Direction direction, std::string_view bytes, std::uint32_t timeOfDay) {
    if (bytes.empty()) return;
    // A pause past midnight counts from the time before it.
    if (!seen_ || (timeOfDay + kDay - last_) % kDay > PauseMs) Note("-- " + Clock(timeOfDay % kDay) + " --");
    seen_ = true;
    last_ = timeOfDay % kDay;
    std::uint64_t& offset = offsets_[direction == Direction::Sent ? 1 : 0];
    while (!bytes.empty()) {
        // rowOpen_ is tested first: while it is true rows_ is not empty, so back() is valid.
        if (!rowOpen_ || rows_.back().direction != direction || rows_.back().bytes.size() == kPerRow) {
            Row row;
            row.direction = direction;
            row.offset = offset;
            rows_.push_back(std::move(row));
            rowOpen_ = true;
            while (rows_.size() > KeptRows) rows_.pop_front();
        }
        std::string& row = rows_.back().bytes;
        // With 10 bytes in the row and 20 to add, this takes 6, and the next turn puts 14 in a new
        // row.
        const std::size_t take = std::min(kPerRow - row.size(), bytes.size());
        row.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        offset += take;
    }
}

void HexView::Skipped(std::uint32_t received, std::uint32_t sent) {
    std::string text = "-- not shown, too many at once:";
    if (received) text += " " + std::to_string(received) + " bytes received";
    if (sent) text += std::string(received ? "," : "") + " " + std::to_string(sent) + " bytes sent";
    Note(text + " --");
    // Counting the skipped bytes keeps the offsets of later rows at their true place in the
    // stream.
    offsets_[0] += received;
    offsets_[1] += sent;
}

std::string HexView::RowText(std::size_t index) const {
    const Row& row = rows_[index];
    if (row.kind == Row::Kind::Note) return row.note;
    static const char hex[] = "0123456789abcdef";
    char offset[24];
    std::snprintf(offset, sizeof offset, "%08llx", static_cast<unsigned long long>(row.offset));
    std::string text = offset;
    text += "  ";
    for (std::size_t i = 0; i < kPerRow; ++i) {
        if (i == 8) text += ' ';
        if (i < row.bytes.size()) {
            const auto b = static_cast<unsigned char>(row.bytes[i]);
            text += hex[b >> 4];
            text += hex[b & 0xF];
            text += ' ';
        } else {
            // A short row is padded so that its character column lines up with that of full rows.
            text += "   ";
        }
    }
    text += " |";
    for (char c : row.bytes) text += (c >= 0x20 && c < 0x7F) ? c : '.';
    text += '|';
    return text;
}

CellCanvas HexView::Draw(unsigned rows, unsigned columns, const std::string& backKey) const {
    CellCanvas canvas(rows, columns, 0x07);
    if (rows == 0) return canvas;
    // The title names the colours in them, on its own background.
    canvas.Repeat(0, 0, columns, ' ', TitleAttribute);
    unsigned at = 1;
    at += canvas.Text(0, at, "Hex view of the line:", TitleAttribute) + 2;
    at += canvas.Text(0, at, "received", (TitleAttribute & 0xF0) | (ReceivedAttribute & 0x0F)) + 2;
    at += canvas.Text(0, at, "sent", (TitleAttribute & 0xF0) | (SentAttribute & 0x0F)) + 3;
    if (at < columns) canvas.Text(0, at, backKey + ": back to the screen", TitleAttribute, columns - at);
    const unsigned shown = rows - 1;
    // With a canvas of 25 rows and 30 stored, 24 fit under the title and drawing starts at index
    // 6.
    const std::size_t first = rows_.size() > shown ? rows_.size() - shown : 0;
    for (std::size_t i = first; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const unsigned char attribute = row.kind == Row::Kind::Note ? NoteAttribute
                                        : row.direction == Direction::Sent ? SentAttribute
                                                                           : ReceivedAttribute;
        canvas.Text(static_cast<unsigned>(1 + i - first), 0, RowText(i), attribute, columns);
    }
    return canvas;
}
