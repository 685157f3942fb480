/*
 * Draws a file transfer's progress into a framed canvas of cells and hands it to a callback, which
 * gets a null pointer when the box goes away. Update stores the latest record and End adds a final
 * line; both redraw everything through Present and Draw. Only an ended box can be closed, by a key
 * or once its time is up.
 */
#include "tterm/vio/transfer_status_box.h"

#include <algorithm>
#include <cstdio>

#include "charset/cp437.h"

namespace {

constexpr unsigned kWidth = 64;
constexpr unsigned kLabelColumn = 2, kValueColumn = 13;
constexpr unsigned kValueWidth = kWidth - kValueColumn - 2;
constexpr unsigned kBarWidth = 24;
constexpr unsigned kEndRows = 4;                     // the final line wrapped over at most these
constexpr unsigned char kBoxAttribute = 0x1F;        // bright white on blue
constexpr unsigned char kCompletedAttribute = 0x1A;  // bright green on blue
constexpr unsigned char kFailedAttribute = 0x1E;     // yellow on blue
constexpr char kFull = static_cast<char>(0xDB), kEmpty = static_cast<char>(0xB0);

// The final line cut into rows of at most `width` characters, at blanks where it can.
std::vector<std::u32string> Wrap(const std::string& utf8, unsigned width, unsigned rows) {
    // Decoded first, so that the width counts characters and not UTF-8 bytes.
    std::u32string text = cp437::DecodeUtf8(utf8);
    std::vector<std::u32string> lines;
    // Text beyond the last permitted row is dropped.
    while (!text.empty() && lines.size() < rows) {
        // The search includes the index equal to width, so a word that ends exactly at the edge
        // still fits when a blank follows it.
        std::size_t cut = text.size() <= width ? text.size() : text.rfind(U' ', width);
        // A word longer than the row is cut hard at the width; a cut at 0 would add an empty line.
        if (cut == std::u32string::npos || cut == 0) cut = std::min<std::size_t>(width, text.size());
        lines.push_back(text.substr(0, cut));
        text.erase(0, cut);
        while (!text.empty() && text.front() == U' ') text.erase(0, 1);
    }
    return lines;
}

}  // namespace

std::string TimeLeftText(std::int64_t seconds) {
    if (seconds < 0) return "unknown";
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

void TransferStatusBox::Update(const transfer_records::TransferStatusRecord& status) {
    status_ = status;
    // A new record reopens an ended box as a running one, and the old closing time no longer
    // counts.
    ended_.reset();
    shown_ = true;
    Present();
}

void TransferStatusBox::End(bool completed, const std::string& line, Clock::time_point now) {
    // The status is kept, so the last fields stay visible above the final line.
    ended_ = line;
    completed_ = completed;
    shown_ = true;
    closeAt_ = now + kEndShown;
    Present();
}

bool TransferStatusBox::CloseAtKey() {
    // False tells the caller that the key closed nothing.
    if (!shown_ || !ended_) return false;
    CloseLocked();
    return true;
}

bool TransferStatusBox::CloseIfDue(Clock::time_point now) {
    if (!shown_ || !ended_ || now < closeAt_) return false;
    CloseLocked();
    return true;
}

void TransferStatusBox::CloseLocked() {
    shown_ = false;
    // Cleared so that a later End without an Update doesn't show the fields of the previous
    // transfer.
    status_.reset();
    ended_.reset();
    present_(nullptr);
}

void TransferStatusBox::Present() {
    // The canvas is local, so a receiver that wants to keep it must copy it during the call.
    CellCanvas canvas = Draw();
    present_(&canvas);
}

bool TransferStatusBox::Running() const {
    return shown_ && !ended_;
}

CellCanvas TransferStatusBox::Draw() const {
    std::vector<std::u32string> endLines =
        ended_ ? Wrap(*ended_, kWidth - 4, kEndRows) : std::vector<std::u32string>{};
    // Must equal the number of field calls below, or the canvas gets the wrong height.
    const unsigned fieldRows = status_ ? 7 : 0;
    // The frame takes two rows, and a blank one parts the fields from the final line: 2 + 7 + 1 +
    // 1 = 11 for a one-line ending.
    const unsigned rows =
        2 + fieldRows + (fieldRows && ended_ ? 1 : 0) + static_cast<unsigned>(endLines.size());
    CellCanvas canvas(rows, kWidth, kBoxAttribute);
    std::string title = status_ && !status_->protocol.empty() ? status_->protocol : "File transfer";
    canvas.Frame(title, ended_ ? "a key closes" : "Esc aborts", kBoxAttribute);

    unsigned row = 1;
    auto field = [&](const char* label, const std::string& value) {
        canvas.Text(row, kLabelColumn, std::string_view(label), kBoxAttribute);
        canvas.Text(row, kValueColumn, value, kBoxAttribute, kValueWidth);
        // Moves on after drawing, so the bar for "Done" goes to row - 1.
        ++row;
    };
    if (status_) {
        const transfer_records::TransferStatusRecord& s = *status_;
        field("File", s.file.empty() ? "(waiting for the first file)" : s.file);
        field("Size", s.fileSize           ? std::to_string(s.fileSize) + " bytes"
                      : s.sizeText.empty() ? "unknown"
                                           : s.sizeText);
        std::string done = std::to_string(s.bytesDone) + " bytes";
        field("Done", done);
        // An unknown size is 0 and can't be divided by, so it gets no bar.
        if (s.fileSize) {
            // Held at 100 even if more bytes arrive than announced, or the empty part of the bar
            // would go negative. 500 of 2000 bytes gives 25, which fills 25 * 24 / 100 = 6 cells.
            std::uint64_t percent = std::min<std::uint64_t>(100, s.bytesDone * 100 / s.fileSize);
            unsigned filled = static_cast<unsigned>(percent * kBarWidth / 100);
            // 64 - 2 - 24 - 5 = 33: the bar takes columns 33 to 56 and the percentage 58 to 61,
            // inside the frame.
            unsigned barColumn = kWidth - 2 - kBarWidth - 5;
            canvas.Repeat(row - 1, barColumn, filled, kFull, kBoxAttribute);
            canvas.Repeat(row - 1, barColumn + filled, kBarWidth - filled, kEmpty, kBoxAttribute);
            char text[8];
            std::snprintf(text, sizeof text, "%3u%%", static_cast<unsigned>(percent));
            canvas.Text(row - 1, barColumn + kBarWidth + 1, std::string_view(text), kBoxAttribute);
        }
        field("Rate", std::to_string(s.cps) + " CPS");
        field("Time left", TimeLeftText(s.secondsLeft));
        field("Errors", std::to_string(s.errors));
        field("Message", s.message);
    }
    if (ended_) {
        if (fieldRows) ++row;
        unsigned char a = completed_ ? kCompletedAttribute : kFailedAttribute;
        for (const std::u32string& line : endLines) canvas.Text(row++, kLabelColumn, line, a);
    }
    return canvas;
}
