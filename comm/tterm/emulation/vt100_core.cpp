/*
 * Turns the host's bytes into cursor moves, scrolling, modes and text on a Terminal. WriteBlock
 * first brings the margins into line with the screen size, then feeds the parser, whose events go
 * through the nested Events class to ProcessDsp for text, ProcessControl for control characters
 * and the sequence handlers. Lines and columns count from 1 at the top left here, while the
 * Terminal counts rows from 0 at the bottom; VirtAnsiMoveCursor converts between them. Margins,
 * origin, modes and the pending wrap are shared state: a change of margins needs ApplyOrigin after
 * it, and most cursor functions cancel the wrap first.
 */
#include "tterm/emulation/vt100_core.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "corelib/pipes.h"
#include "corelib/return_codes.h"

namespace {

char kDataPipeName[] = "CommPipe";
char kAnswerback[] = "Transmit answerback message.";

// The special graphics set: characters 95-126 onto the PC's line drawing.
// The PC has no scan-line characters: the upper two (o, p) and the middle one
// (q, the horizontal line of every box) show as the box line, the lower two
// as the underscore.
constexpr unsigned char kLineDrawing[32] = {
    32,  4,   176, 9,  12, 13,  10,  248, 241, 10,  11,  217, 191, 218, 192, 197,
    196, 196, 196, 95, 95, 195, 180, 193, 194, 179, 243, 242, 20,  216, 156, 250,
};

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Leaves early with rc set if the base class failed or no pipe could be had, so the tables and
// modes below are filled only when rc is 0.
VT100Core::VT100Core(Terminal& terminal, int mode) : ANSUBTerm(terminal, mode) {
    if (rc != 0) return;
    // Stand-alone construction of the engine has made and opened a pipe already.
    if (!terminal_.DataPipe())
        terminal_.SetDataPipe(new (std::nothrow) NamedPipe(kDataPipeName, 0, 0x4082, 1, 1024, 1024, 1000));
    // Tested again because the nothrow new above gives null when memory runs out.
    if (!terminal_.DataPipe()) {
        rc = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }

    SetMaxLine(static_cast<int>(terminal_.Total().row));
    VirtAnsiSetMargins(1, terminal_.Total().column, 1, terminal_.Total().row);
    SetWrapAroundMode(1);
    defaultTabs_[0] = 'X';
    // The index is the column, counted from 1, and entry 0 is only a filler. Stops fall on 9, 17
    // and so on up to 73; a wider screen has none beyond that until the host sets them.
    for (unsigned c = 1; c < TabLineSize; ++c) defaultTabs_[c] = (c % 8 == 1 && c <= 73 && c > 1) ? 'T' : ' ';
    defaultTabs_[TabLineSize] = '\0';
    std::memcpy(tabs_, defaultTabs_, sizeof tabs_);
    modes_[DECANM] = 1;
    terminal_.SetUnderlineColour(2);
    terminal_.SetScrollBackColours(7, 0);
    Initialize_CharSetRemap();
    // Each high byte starts out mapped to itself, for example entry 72 holds 200. Settings and
    // SetMapEntry then change single entries.
    for (unsigned i = 0; i < 128; ++i) highByteMap_[i] = static_cast<unsigned char>(128 + i);
    UseHighByteTable(highByteMap_);
}

// The parser's events for the VT100 family. Every sequence and control
// string ends a cursor-key prefix that has not found its character yet, as
// CAN and SUB do.
class VT100Core::Events {
public:
    explicit Events(VT100Core& term) : term_(term) {}
    // After ESC O the first character is swallowed unless it is a letter that CursorKeyLetter does
    // not take. The flag lives in the terminal, so the character may come in a later block; if it
    // was the whole run, nothing is left to print.
    void Print(const unsigned char* text, std::size_t length) {
        if (term_.cursorKeyPending_) {
            term_.cursorKeyPending_ = false;
            if (!IsLetter(text[0]) || term_.CursorKeyLetter(text[0])) {
                ++text;
                --length;
            }
        }
        if (length > 0) term_.ProcessDsp(text, static_cast<unsigned>(length));
    }
    void Execute(unsigned char c) {
        if (c == 24 || c == 26) term_.cursorKeyPending_ = false;
        term_.ProcessControl(c);
    }
    // A plain ESC O is not dispatched but only remembered, as its meaning depends on the next
    // character. Any other escape sequence clears the prefix.
    void EscDispatch(const ecma48::Sequence& sequence) {
        term_.cursorKeyPending_ = sequence.Final() == 'O' && sequence.Intermediates().empty();
        if (!term_.cursorKeyPending_) term_.EscapeSequence(sequence);
    }
    void CsiDispatch(const ecma48::Sequence& sequence) {
        term_.cursorKeyPending_ = false;
        term_.ControlSequence(sequence);
    }
    void StringBegin(ecma48::StringKind kind, const ecma48::Sequence&) {
        term_.cursorKeyPending_ = false;
        term_.inOsc_ = kind == ecma48::StringKind::Osc;
        term_.oscOverflow_ = false;
        term_.oscText_.clear();
    }
    // Text that would grow past MaxOscText is dropped as a whole, not cut short, and the flag
    // makes the later pieces of the same string be ignored. Strings of other kinds are not
    // collected.
    void StringData(const unsigned char* text, std::size_t length) {
        if (!term_.inOsc_ || term_.oscOverflow_) return;
        if (term_.oscText_.size() + length > MaxOscText) {
            term_.oscOverflow_ = true;
            term_.oscText_.clear();
            return;
        }
        term_.oscText_.append(reinterpret_cast<const char*>(text), length);
    }
    void StringEnd() {
        if (term_.inOsc_ && !term_.oscOverflow_) term_.terminal_.OscReceived(term_.oscText_);
        term_.inOsc_ = false;
    }

private:
    VT100Core& term_;
};

void VT100Core::WriteBlock(const unsigned char* block, unsigned length) {
    // The front end may have resized the buffer: margins of another size
    // would no longer meet its last line.
    if (marginsFor_.row != terminal_.Total().row || marginsFor_.column != terminal_.Total().column) {
        // ApplyOrigin has to follow, since it takes the origin and the line count from the new
        // margins.
        VirtAnsiSetMargins(1, terminal_.Total().column, 1, terminal_.Total().row);
        ApplyOrigin();
    }
    // Events holds no state beyond a reference, so a fresh one for each block does no harm;
    // parser_ and the flags stay in the terminal and carry on a sequence split between two blocks.
    Events events(*this);
    parser_.Feed(block, length, events);
}

// ---- control characters -------------------------------------------------------

void VT100Core::ProcessControl(unsigned char c) {
    switch (c) {
        // LF, VT and FF act alike. Index keeps the column, and in LNM the cursor goes to column 1
        // as well.
        case 10:
        case 11:
        case 12:
            Index();
            if (modes_[LNM]) VirtAnsiMoveCursor(AbsoluteLine(), 1);
            return;
        case 13:
            CancelWrap();
            VirtAnsiMoveCursor(AbsoluteLine(), 1);
            return;
        case 8:
            CancelWrap();
            if (CursorColumn() > 1) VirtAnsiMoveCursor(AbsoluteLine(), CursorColumn() - 1);
            return;
        case 9:
            MoveCursorToNextTabPos();
            return;
        case 7:
            terminal_.Beep(1000, bellLength);
            return;
        case 5:
            terminal_.AnswerHost(kAnswerback, 0);
            return;
        case 14:
            shift_ = 1;
            return;
        case 15:
            shift_ = 0;
            return;
        default:
            return;
    }
}

// ---- modes ---------------------------------------------------------------

void VT100Core::ModeChanged(int, int) {}

void VT100Core::SetMode(int mode) { ApplyMode(mode, 1); }
void VT100Core::ResetMode(int mode) { ApplyMode(mode, 0); }

// The value is stored before the switch because ApplyOrigin reads it from modes_. Modes without a
// case of their own go on to ModeChanged.
void VT100Core::ApplyMode(int mode, int value) {
    if (mode < 0 || mode >= ModeCount) return;
    modes_[mode] = value;
    CancelWrap();
    switch (mode) {
        case DECCOLM: {
            // A new width: margins over the whole screen, cleared, cursor home.
            ScreenSize size{terminal_.Total().row, value ? 132u : 80u};
            // The resize comes first, as the margins, the origin and the move home all work from
            // the size that Total() gives afterwards.
            terminal_.Resize(size);
            VirtAnsiSetMargins(1, terminal_.Total().column, 1, terminal_.Total().row);
            ApplyOrigin();
            terminal_.ClearScreen();
            VirtDecomMoveCursor(1, 1);
            break;
        }
        case DECOM:
            ApplyOrigin();
            VirtDecomMoveCursor(1, 1);
            break;
        // Reverse screen swaps the two normal colours; ReadSettingsFile follows the same rule when
        // it loads new ones.
        case DECSCNM:
            terminal_.SetForeground(value ? normalBackground : normalForeground);
            terminal_.SetBackground(value ? normalForeground : normalBackground);
            terminal_.UpdateColourAttribute();
            break;
        default:
            ModeChanged(mode, value);
            break;
    }
}

void VT100Core::ApplyOrigin() {
    if (modes_[DECOM]) {
        SetAnsiOriginPosition(topMargin_, 1);
        SetMaxLine(static_cast<int>(bottomMargin_ - topMargin_ + 1));
    } else {
        SetAnsiOriginPosition(1, 1);
        SetMaxLine(static_cast<int>(terminal_.Total().row));
    }
}

int VT100Core::GetModeStatus(int mode) { return mode >= 0 && mode < ModeCount ? modes_[mode] : 0; }

// ---- cursor, margins, scrolling ------------------------------------------


void VT100Core::VirtAnsiMoveCursor(int line, int column) {
    line = std::clamp(line, 1, static_cast<int>(terminal_.Total().row));
    column = std::clamp(column, 1, static_cast<int>(terminal_.Total().column));
    terminal_.MoveCursor(terminal_.Total().row - static_cast<unsigned>(line),
                         static_cast<unsigned>(column - 1));
}

void VT100Core::VirtDecomMoveCursor(int line, int column) {
    VirtAnsiMoveCursor(line + static_cast<int>(originLine_) - 1,
                       column + static_cast<int>(originColumn_) - 1);
}

void VT100Core::VirtAnsiSetMargins(unsigned left, unsigned right, unsigned top, unsigned bottom) {
    // The far edges are clamped first, since they bound the near ones: top 20 with bottom 10
    // becomes 10 and 10. The screen must have at least one row and one column, or the clamp's
    // limits would cross.
    bottom = std::clamp(bottom, 1u, terminal_.Total().row);
    right = std::clamp(right, 1u, terminal_.Total().column);
    top = std::clamp(top, 1u, bottom);
    left = std::clamp(left, 1u, right);
    leftMargin_ = left;
    rightMargin_ = right;
    topMargin_ = top;
    bottomMargin_ = bottom;
    // Remembered so that WriteBlock can tell when the screen has changed size since.
    marginsFor_ = terminal_.Total();
    terminal_.SetRegion(ScreenSize{terminal_.Total().row - top, left - 1},
                        ScreenSize{terminal_.Total().row - bottom, right - 1});
}

void VT100Core::SetAnsiOriginPosition(unsigned line, unsigned column) {
    originLine_ = line;
    originColumn_ = column;
}

void VT100Core::Index() {
    CancelWrap();
    int line = AbsoluteLine();
    if (line == static_cast<int>(bottomMargin_))
        terminal_.ScrollRegionUp(1);
    else if (line < static_cast<int>(terminal_.Total().row))
        VirtAnsiMoveCursor(line + 1, CursorColumn());
}

void VT100Core::InsertLinesInRegion(const ecma48::Sequence& s) {
    int line = AbsoluteLine();
    if (line < static_cast<int>(topMargin_) || line > static_cast<int>(bottomMargin_)) return;
    CancelWrap();
    int count = s.TextLength() > 0 ? ReadNumber(s.Text()) : 1;
    count = std::clamp(count, 1, static_cast<int>(bottomMargin_) - line + 1);
    terminal_.InsertLine(static_cast<unsigned>(count));
}

namespace {

// An editing command's count: its first number, at least 1; nothing with a
// private marker, which makes it another function.
std::optional<unsigned> EditCount(const ecma48::Sequence& s) {
    if (s.Marker()) return std::nullopt;
    const int count = s.TextLength() > 0 ? ANSUBTerm::ReadNumber(s.Text()) : 1;
    // The maximum is taken while the number is still signed, so a negative one becomes 1 and not a
    // huge unsigned count.
    return static_cast<unsigned>(std::max(count, 1));
}

}  // namespace

// While a wrap is pending, this and the two functions after it do nothing and leave the wrap
// pending.
void VT100Core::InsertCharacters(const ecma48::Sequence& s, int&, int&) {
    if (const std::optional<unsigned> count = EditCount(s); count && !wrapPending_)
        terminal_.InsertChars(*count);
}

void VT100Core::DeleteCharacters(const ecma48::Sequence& s, int&, int&) {
    if (const std::optional<unsigned> count = EditCount(s); count && !wrapPending_)
        terminal_.DeleteChars(*count);
}

void VT100Core::EraseCharacters(const ecma48::Sequence& s, int&, int&) {
    if (const std::optional<unsigned> count = EditCount(s); count && !wrapPending_)
        terminal_.EraseChars(*count);
}

void VT100Core::DeleteLines(const ecma48::Sequence& s, int&, int&) {
    const int line = AbsoluteLine();
    const std::optional<unsigned> count = EditCount(s);
    // A command that is refused here returns before CancelWrap, so a pending wrap outlives it.
    if (!count || line < static_cast<int>(topMargin_) || line > static_cast<int>(bottomMargin_)) return;
    CancelWrap();
    terminal_.DeleteLine(std::min(*count, bottomMargin_ - static_cast<unsigned>(line) + 1));
}

void VT100Core::ReverseIndex() {
    CancelWrap();
    int line = AbsoluteLine();
    if (line == static_cast<int>(topMargin_))
        terminal_.ScrollRegionDown(1);
    else if (line > 1)
        VirtAnsiMoveCursor(line - 1, CursorColumn());
}

// ---- tab stops -----------------------------------------------------------

void VT100Core::MoveCursorToNextTabPos() {
    CancelWrap();
    unsigned column = static_cast<unsigned>(CursorColumn());
    // Without a further stop the cursor goes to the last column: on 80 columns, a tab from 1
    // reaches 9 and one from 73 reaches 80. The loop also ends at the table's size, which a wide
    // screen may exceed.
    unsigned target = terminal_.Total().column;
    for (unsigned c = column + 1; c < terminal_.Total().column && c < TabLineSize; ++c)
        if (tabs_[c] == 'T') {
            target = c;
            break;
        }
    VirtAnsiMoveCursor(AbsoluteLine(), static_cast<int>(target));
}

void VT100Core::TabClear(int all) {
    if (all) {
        // Entry 0 and the closing null are left as they are.
        std::memset(tabs_ + 1, ' ', TabLineSize - 1);
        return;
    }
    unsigned column = static_cast<unsigned>(CursorColumn());
    if (column < TabLineSize) tabs_[column] = ' ';
}

void VT100Core::SetHorizontalTab() {
    unsigned column = static_cast<unsigned>(CursorColumn());
    if (column < TabLineSize) tabs_[column] = 'T';
}

// ---- character sets and text -----------------------------------------------

void VT100Core::Initialize_CharSetRemap() {
    for (auto& table : remap_)
        for (unsigned c = 0; c < 128; ++c) table[c] = static_cast<unsigned char>(c);
    // The sets start as plain ASCII, and this is the only character in which the United Kingdom
    // set differs.
    remap_[UnitedKingdom]['#'] = 156;
    // The 32 entries cover 95 to 126; 'q' is 113, so it takes entry 18, which is 196.
    std::memcpy(&remap_[SpecialGraphics][95], kLineDrawing, sizeof kLineDrawing);
}

// Works in place. The active set decides only the lower half; bytes from 128 up go through the
// high table whatever the set.
void VT100Core::RemapString(char* text, int length) {
    const unsigned char* low = remap_[ActiveCharSet()];
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        text[i] = static_cast<char>(c < 128 ? low[c] : highTable_[c - 128]);
    }
}

namespace {

// The OR of all the bytes has its top bit set exactly when one of them has, so a single comparison
// after the loop is enough.
bool AllBelow128(const unsigned char* text, unsigned length) {
    unsigned char any = 0;
    for (unsigned i = 0; i < length; ++i) any |= text[i];
    return any < 0x80;
}

}  // namespace

// Plain ASCII in the ASCII set goes as it is (WriteString only reads it);
// anything else through the character-set map first.
void VT100Core::WriteRun(const unsigned char* text, unsigned length) {
    if (ActiveCharSet() == Ascii && AllBelow128(text, length)) {
        terminal_.WriteString(const_cast<char*>(reinterpret_cast<const char*>(text)),
                              static_cast<int>(length));
        return;
    }
    // The buffer only grows and is used again for later runs. The copy is needed because
    // RemapString overwrites its text and the caller's is const.
    if (text_.size() < length) text_.resize(length);
    std::memcpy(text_.data(), text, length);
    RemapString(text_.data(), static_cast<int>(length));
    terminal_.WriteString(text_.data(), static_cast<int>(length));
}

// Index scrolls at the bottom margin as a line feed does, and it also clears the pending wrap.
void VT100Core::Wrap() {
    terminal_.MoveCursor(terminal_.Cursor().row, 0);
    Index();
}

// A full row does not wrap at once; the wrap waits for the next character. On 80 columns, 100
// characters from column 0 fill the row with 80 and set wrapPending_, and the next round wraps and
// writes the other 20.
void VT100Core::ProcessDsp(const unsigned char* text, unsigned int length) {
    while (length > 0) {
        if (wrapPending_) Wrap();
        unsigned width = terminal_.Total().column;
        // Room is at least 1 even with the cursor past the last column, so the loop always
        // advances and room - 1 cannot fall below zero.
        unsigned room = terminal_.Cursor().column < width ? width - terminal_.Cursor().column : 1;
        if (length < room) {
            WriteRun(text, length);
            terminal_.AdvanceCursor(length);
            terminal_.UpdateCursor();
            return;
        }
        if (wrapAroundMode) {
            // Fill the row; the rest waits for the wrap.
            WriteRun(text, room);
            terminal_.AdvanceCursor(room);
            terminal_.UpdateCursor();
            wrapPending_ = true;
            text += room;
            length -= room;
            continue;
        }
        // No wrap: the row takes what fits before the last column, and the
        // last column the run's last character.
        WriteRun(text, room - 1);
        terminal_.AdvanceCursor(room - 1);
        // With four columns left, "abcdefghij" shows as "abcj". The cursor is not advanced after
        // the last character, so later text overwrites that column.
        WriteRun(text + length - 1, 1);
        terminal_.UpdateCursor();
        return;
    }
}

// Only stored, cut to the range 0 to 7; the colours on the screen do not change here.
void VT100Core::SetNormalForegroundColorForDECSCNMReset(unsigned colour) { normalForeground = colour & 7; }
void VT100Core::SetNormalBackgroundColorForDECSCNMReset(unsigned colour) { normalBackground = colour & 7; }

// Bytes below 128 are ignored, as the map has no entries for them.
void VT100Core::SetMapEntry(unsigned char from, unsigned char to) {
    if (from >= 128) highByteMap_[from - 128] = to;
}

// Values the file does not set come from a fresh EmulationSettings. The table must have 128
// entries, and only the mapped ones are overwritten. The result is returned so that the caller can
// use what is not applied here, such as ansiColours.
EmulationSettings VT100Core::ReadSettingsFile(const char* fileName, unsigned char* highByteTable) {
    EmulationSettings settings;
    settings.Read(fileName);
    normalForeground = settings.normalForeground;
    normalBackground = settings.normalBackground;
    terminal_.SetUnderlineColour(settings.underlineColour);
    terminal_.SetScrollBackColours(settings.scrollBackForeground, settings.scrollBackBackground);
    bellLength = settings.bellLength;
    // Zero means that no limit was chosen, and the terminal keeps its own.
    if (settings.scrollBackLines != 0) terminal_.SetHistoryLimit(settings.scrollBackLines);
    for (unsigned i = 0; i < 128; ++i)
        if (settings.mapped[i]) highByteTable[i] = settings.highByte[i];
    terminal_.ApplySettings();
    terminal_.SetForeground(modes_[DECSCNM] ? normalBackground : normalForeground);
    terminal_.SetBackground(modes_[DECSCNM] ? normalForeground : normalBackground);
    terminal_.ApplyColours();
    return settings;
}
