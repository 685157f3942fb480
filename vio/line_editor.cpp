/*
 * Edits one line of text held as Unicode characters, with the cursor as an index between 0 and its
 * length. Key tells the prompt what a key meant and makes the edits itself; pasted bytes from 0x80
 * up gather in pastedUtf8_ until they make a whole character. Draw shows the part of the line that
 * holds the cursor.
 */
#include "vio/line_editor.h"

#include "charset/cp437.h"
#include "charset/scan_codes.h"

namespace {

constexpr unsigned char kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kEsc = 0x1B;

}  // namespace

LineEditor::LineEditor(std::string_view initialUtf8)
    : text_(cp437::DecodeUtf8(initialUtf8)), cursor_(text_.size()) {}

LineEditor::Outcome LineEditor::Key(const KBDKEYINFO& key) {
    if (key.fbStatus & KBD_STATUS_EXTENDED) {
        switch (key.chScan) {
            case scan::Left:
                if (cursor_ > 0) --cursor_;
                break;
            case scan::Right:
                if (cursor_ < text_.size()) ++cursor_;
                break;
            case scan::Home:
                cursor_ = 0;
                break;
            case scan::End:
                cursor_ = text_.size();
                break;
            case scan::Delete:
                if (cursor_ < text_.size()) text_.erase(cursor_, 1);
                break;
            default:
                break;
        }
        return Outcome::Editing;
    }
    const bool pasted = key.fbStatus & KBD_STATUS_PASTED;
    // Enter, Esc, Tab and Backspace act only when typed, so a line end within a paste cannot send
    // the line off.
    if (!pasted) {
        switch (key.chChar) {
            case kEnter:
                return Outcome::Entered;
            case kEsc:
                return Outcome::Cancelled;
            case kTab:
                return Outcome::CompletionAsked;
            case kBackspace:
                if (cursor_ > 0) text_.erase(--cursor_, 1);
                return Outcome::Editing;
            default:
                break;
        }
    }
    if (pasted && key.chChar >= 0x80) {
        InsertPastedByte(key.chChar);
        return Outcome::Editing;
    }
    InsertBytesAsCells();  // a character cut short is the page's bytes
    // Characters only: control keys and the line ends of a paste do nothing.
    if (key.chChar >= 0x20 && key.chChar != 0x7F && !(key.fsState & (KBD_CTRL | KBD_ALT)))
        text_.insert(cursor_++, 1, cp437::ToUnicode(key.chChar));
    return Outcome::Editing;
}

// Pasted text is UTF-8, the bytes of one character one after the other; a
// byte that starts no UTF-8 character is the code page 437 one it names.
void LineEditor::InsertPastedByte(unsigned char byte) {
    pastedUtf8_ += static_cast<char>(byte);
    const unsigned char lead = static_cast<unsigned char>(pastedUtf8_[0]);
    // The lead byte tells the length: 0xC3 starts 2 bytes, 0xE2 starts 3 and 0xF0 starts 4. A byte
    // such as 0x82 starts none and counts as 1, so it is not held back to wait for more.
    const std::size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (pastedUtf8_.size() < length) return;
    std::u32string decoded = cp437::DecodeUtf8(pastedUtf8_);
    // Bytes that do not decode to exactly one character go in as one character per byte, so none
    // of them is dropped.
    if (length == 1 || decoded.size() != 1 || decoded[0] == U'\uFFFD') return InsertBytesAsCells();
    text_.insert(cursor_++, 1, decoded[0]);
    pastedUtf8_.clear();
}

void LineEditor::InsertBytesAsCells() {
    for (char c : pastedUtf8_) text_.insert(cursor_++, 1, cp437::ToUnicode(static_cast<unsigned char>(c)));
    pastedUtf8_.clear();
}

std::string LineEditor::Text() const { return cp437::EncodeUtf8(text_); }

std::string LineEditor::BeforeCursor() const {
    return cp437::EncodeUtf8(std::u32string_view(text_).substr(0, cursor_));
}

void LineEditor::ReplaceBeforeCursor(std::string_view utf8) {
    std::u32string before = cp437::DecodeUtf8(utf8);
    // The tail is cut at the old cursor, so cursor_ may change only after this.
    text_ = before + text_.substr(cursor_);
    cursor_ = before.size();
}

unsigned LineEditor::Draw(CellCanvas& canvas, unsigned row, unsigned column, unsigned width,
                          unsigned char attribute) const {
    // With a width of 0, first would be one past the cursor, and substr would throw with the
    // cursor at the end of the line.
    if (width == 0) return column;
    // The cursor stays within the field, on its last cell at the end of a long line.
    std::size_t first = cursor_ >= width ? cursor_ - width + 1 : 0;
    // With a width of 10 and the cursor at 15, first is 6: characters 6 to 15 show and the cursor
    // is in the tenth cell.
    canvas.Text(row, column, std::u32string_view(text_).substr(first), attribute, width);
    return column + static_cast<unsigned>(cursor_ - first);
}
