// emuansi: the ANSI escape-sequence engine and its stand-alone write loop.
#include "tterm/emulation/ansub_term.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "corelib/pipes.h"
#include "corelib/return_codes.h"
#include "corelib/semaphore.h"
#include "corelib/thread.h"

namespace {

using WriteThread = MemberThread<ANSUBTerm>;

char dataPipeName[] = "CommPipe";

// The value a field of an attribute list has always had: an empty field is
// missing, one that starts with ':' is 0, else its first number.
int AttributeValue(const ecma48::Sequence::Field& field) {
    if (field.elements[0] != ecma48::Sequence::Missing) return field.elements[0];
    return field.count == 1 ? ANSUBTerm::MissingParameter : 0;
}

// 38:5:n, 38:2:r:g:b, and 38:2:space:r:g:b with its colour space left out:
// the field's elements, at most six of them.
ExtendedColour ReadColonColour(const ecma48::Sequence::Field& field) {
    int values[6];
    const int count = static_cast<int>(std::min(field.count, 6u));
    for (int i = 0; i < count; ++i)
        values[i] = field.elements[i] == ecma48::Sequence::Missing ? ANSUBTerm::MissingParameter
                                                                   : field.elements[i];
    if (count == 6 && values[1] == 2) {
        values[2] = values[3];
        values[3] = values[4];
        values[4] = values[5];
        return ReadExtendedColour(values, 5, ANSUBTerm::MissingParameter);
    }
    return ReadExtendedColour(values, count, ANSUBTerm::MissingParameter);
}

}  // namespace

ANSUBTerm::ANSUBTerm(Terminal& terminal, int mode) : constructionMode(mode), terminal_(terminal) {
    terminal_.Attach(this);
    if (mode != 1) return;
    terminal_.SetDataPipe(new (std::nothrow) NamedPipe(dataPipeName, 0, 0x4082, 1, 1024, 1024, 1000));
    terminal_.SetPipeEvent(new (std::nothrow)
                               EventSemaphore(nullptr, Semaphore::Create, 0, SEM_INDEFINITE_WAIT));
    writeThread = new (std::nothrow) WriteThread(this, &ANSUBTerm::WriteLoop, Thread::DefaultStackSize);
    if (terminal_.DataPipe() == nullptr || terminal_.PipeEvent() == nullptr || writeThread == nullptr) {
        rc = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    terminal_.DataPipe()->SetEventSemaphore(*terminal_.PipeEvent(), 0);
    terminal_.DataPipe()->Open();
}

// The loop is woken through the pipe's event semaphore, so the pipe stays
// untouched until the thread has ended.
ANSUBTerm::~ANSUBTerm() {
    terminal_.Attach(nullptr);
    if (writeThread == nullptr) return;
    terminal_.Stop();
    terminal_.PipeEvent()->Post();
    delete static_cast<WriteThread*>(writeThread);  // waits for the loop to end
    writeThread = nullptr;
}

void ANSUBTerm::StartWriteThread() {
    if (writeThread != nullptr) writeThread->Start();
}

// The loop sleeps on the pipe's event semaphore until bytes arrive or the
// pipe closes, then reads one byte and drains what else is waiting. A read
// that fails (the host closed the pipe) stops the terminal instead of
// spinning on the dead pipe.
void ANSUBTerm::WriteLoop() {
    unsigned char chunk[ChunkSize];
    while (terminal_.Running()) {
        terminal_.PipeEvent()->Reset();
        if (terminal_.DataPipe()->GetCharWaitRead() == 0 &&
            terminal_.DataPipe()->GetStatus() == NP_STATE_CONNECTED) {
            terminal_.PipeEvent()->Wait();
            continue;
        }
        chunk[0] = static_cast<unsigned char>(terminal_.DataPipe()->ReadCharacter());
        if (terminal_.DataPipe()->rc != 0) break;
        unsigned length = 1;
        const unsigned long waiting = terminal_.DataPipe()->GetCharWaitRead();
        if (waiting > 0) {
            terminal_.DataPipe()->ReadBuf(reinterpret_cast<char*>(chunk + 1),
                                          std::min<unsigned long>(waiting, ChunkSize - 1));
            if (terminal_.DataPipe()->rc == 0)
                length += static_cast<unsigned>(terminal_.DataPipe()->bytesRead);
        }
        terminal_.ScreenMutex()->Request();
        ProcessChunk(chunk, length);
        terminal_.ScreenMutex()->Release();
    }
    terminal_.Stop();
}

// The bare engine's meaning of the parser's events.
class ANSUBTerm::Events {
public:
    explicit Events(ANSUBTerm& term) : term_(term) {}
    void Print(const unsigned char* text, std::size_t length) {
        term_.ProcessDsp(text, static_cast<unsigned>(length));
    }
    void Execute(unsigned char c) {
        term_.ProcessControl(c);
        term_.parser_.Reset();
    }
    void EscDispatch(const ecma48::Sequence&) {}
    void CsiDispatch(const ecma48::Sequence& sequence) {
        int line, column;
        term_.CursorToLineColumn(line, column);
        term_.ProcessANSUB(sequence, line, column);
        term_.MoveToLineColumn(line, column);
    }
    void StringBegin(ecma48::StringKind, const ecma48::Sequence&) {}
    void StringData(const unsigned char*, std::size_t) {}
    void StringEnd() {}

private:
    ANSUBTerm& term_;
};

void ANSUBTerm::ProcessChunk(const unsigned char* chunk, unsigned length) {
    Events events(*this);
    parser_.Feed(chunk, length, events);
}

// --- control characters -----------------------------------------------------------

void ANSUBTerm::ProcessControl(unsigned char c) {
    switch (c) {
        case 7:
            terminal_.Beep(1000, 250);
            break;
        case 8:
            if (terminal_.Cursor().column != 0)
                terminal_.MoveCursor(terminal_.Cursor().row, terminal_.Cursor().column - 1);
            break;
        case 10:
            if (terminal_.Cursor().row != 0) {
                terminal_.MoveCursor(terminal_.Cursor().row - 1, terminal_.Cursor().column);
            } else {
                terminal_.ScrollUp(1);
                terminal_.MoveCursor(0, terminal_.Cursor().column);
            }
            break;
        case 13:
            terminal_.MoveCursor(terminal_.Cursor().row, 0);
            break;
        default:
            break;
    }
}

void ANSUBTerm::CursorToLineColumn(int& line, int& column) {
    line = static_cast<int>(terminal_.Total().row) - static_cast<int>(terminal_.Cursor().row);
    column = static_cast<int>(terminal_.Cursor().column) + 1;
}

void ANSUBTerm::MoveToLineColumn(int line, int column) {
    if (line < 1 || column < 1) return;
    terminal_.MoveCursor(terminal_.Total().row - static_cast<unsigned>(line),
                         static_cast<unsigned>(column - 1));
}

// --- sequence interpretation -------------------------------------------------------------

int ANSUBTerm::ReadNumber(const unsigned char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = std::min(value * 10 + (*text - '0'), NumberLimit);
    return negative ? -value : value;
}

// The two dialects' tables; only dialect 100 reports the position.
constexpr ANSUBTerm::AnsiCommandTable ANSUBTerm::BuildCommands(bool reports) {
    AnsiCommandTable table{};
    table['A' - 0x40] = &ANSUBTerm::CursorUp;              // CUU -- cursor up
    table['B' - 0x40] = &ANSUBTerm::CursorDown;            // CUD -- cursor down
    table['C' - 0x40] = &ANSUBTerm::CursorForward;         // CUF -- cursor forward
    table['D' - 0x40] = &ANSUBTerm::CursorBackward;        // CUB -- cursor backward
    table['H' - 0x40] = &ANSUBTerm::CursorAddress;         // CUP -- cursor position
    table['f' - 0x40] = &ANSUBTerm::CursorAddress;         // HVP -- horizontal and vertical position
    table['J' - 0x40] = &ANSUBTerm::EraseInScreen;         // ED -- erase in display
    table['K' - 0x40] = &ANSUBTerm::EraseInLine;           // EL -- erase in line
    table['m' - 0x40] = &ANSUBTerm::CharacterAttributes;   // SGR -- select graphic rendition
    if (reports) table['n' - 0x40] = &ANSUBTerm::DeviceStatusReport;  // DSR -- device status report
    return table;
}

constinit const ANSUBTerm::AnsiCommandTable ANSUBTerm::kCommands[2] = {BuildCommands(false), BuildCommands(true)};

int ANSUBTerm::ProcessANSUB(const ecma48::Sequence& sequence, int& line, int& column) {
    if (!sequence.Intermediates().empty()) return 0;
    const AnsiCommand command = kCommands[emulationMode == 100 ? 1 : 0][sequence.Final() - 0x40];
    if (command == nullptr) return 0;
    (this->*command)(sequence, line, column);
    return 1;
}

namespace {

// A count parameter as it has always been read: its leading digits, at least 1.
int CountOf(const ecma48::Sequence& s) {
    const int n = s.TextLength() > 0 ? ANSUBTerm::ReadNumber(s.Text()) : 1;
    return n < 1 ? 1 : n;
}

}  // namespace

void ANSUBTerm::CursorUp(const ecma48::Sequence& s, int& line, int&) { line = std::max(line - CountOf(s), 1); }

void ANSUBTerm::CursorDown(const ecma48::Sequence& s, int& line, int&) {
    line = std::min(line + CountOf(s), MaxLine());
}

void ANSUBTerm::CursorForward(const ecma48::Sequence& s, int&, int& column) {
    column = std::min(column + CountOf(s), static_cast<int>(terminal_.Total().column));
}

void ANSUBTerm::CursorBackward(const ecma48::Sequence& s, int&, int& column) {
    column = std::max(column - CountOf(s), 1);
}

void ANSUBTerm::CursorAddress(const ecma48::Sequence& s, int& line, int& column) {
    if (s.TextLength() == 0) {
        line = column = 1;
        return;
    }
    int first, second;
    ParseEscapeSequenceData(s.Text(), first, second);
    if (first == MissingParameter) first = 1;
    if (second == MissingParameter) second = 1;
    if (first >= 1 && first <= MaxLine() && second >= 1 &&
        second <= static_cast<int>(terminal_.Total().column)) {
        line = first;
        column = second;
    } else if (first == 999 && second == 999) {
        line = MaxLine();
        column = static_cast<int>(terminal_.Total().column);
    }
}

void ANSUBTerm::EraseInScreen(const ecma48::Sequence& s, int& line, int& column) {
    if (s.TextLength() > 1) return;
    const unsigned char p = s.TextLength() == 0 ? '0' : s.Text()[0];
    if (p == '0') {
        terminal_.EraseToEndOfScreen();
    } else if (p == '1') {
        terminal_.EraseToCursor();
    } else if (p == '2') {
        terminal_.ClearScreen();
        if (emulationMode == 100) line = column = 1;
    }
}

void ANSUBTerm::EraseInLine(const ecma48::Sequence& s, int&, int&) {
    if (s.TextLength() > 1) return;
    const unsigned char p = s.TextLength() == 0 ? '0' : s.Text()[0];
    if (p == '0') {
        terminal_.EraseToEOL();
    } else if (p == '1' && emulationMode == 0) {
        terminal_.EraseLineToCursor();
    } else if (p == '2' && emulationMode == 0) {
        terminal_.EraseCursorLine();
    }
}

// The fields as the attribute list has always read them (at most 20, a
// private marker reading as 0); 38 and 48 take the fields of their colour
// with them, or their colon form's elements.
void ANSUBTerm::CharacterAttributes(const ecma48::Sequence& s, int&, int&) {
    const int count = static_cast<int>(std::min<unsigned>(s.FieldCount(), MaxAttributeValues));
    if (count == 0) ApplyAttribute(0);
    for (int i = 0; i < count; ++i) {
        const ecma48::Sequence::Field field = s.FieldAt(static_cast<unsigned>(i));
        const int value = i == 0 && s.Marker() ? 0 : AttributeValue(field);
        if (value != 38 && value != 48) {
            ApplyAttribute(value);
        } else if (field.count > 1) {
            ApplyExtendedColour(ReadColonColour(field));
        } else {
            int values[MaxAttributeValues];
            for (int j = i; j < count; ++j) values[j - i] = AttributeValue(s.FieldAt(static_cast<unsigned>(j)));
            const ExtendedColour colour = ReadExtendedColour(values, count - i, MissingParameter);
            ApplyExtendedColour(colour);
            i += colour.consumed - 1;
        }
    }
    terminal_.UpdateAttribute();
}

// Only a dialect that shows colours takes them; the other consumes them.
void ANSUBTerm::ApplyExtendedColour(const ExtendedColour& colour) {
    if (!colour.given || !ShowsColours()) return;
    if (colour.foreground)
        terminal_.SetForeground(colour.pcColour);
    else
        terminal_.SetBackground(colour.pcColour);
    terminal_.UpdateColourAttribute();
}

unsigned ANSUBTerm::PlainColour(bool isForeground) const { return isForeground ? 7 : 0; }

bool ANSUBTerm::ShowsColours() const { return emulationMode == 100 || ansiColours; }

// The colours of dialect 0 under its setting: 30-37 and 40-47, the bright
// foregrounds 90-97, the bright backgrounds 100-107 (the PC has no bright
// backgrounds: the colour of the same hue), 39 and 49 back to plain.
bool ANSUBTerm::ApplyAnsiColour(int value) {
    if (value >= 30 && value <= 37) {
        terminal_.SetForeground(AnsiToPcColour(static_cast<unsigned>(value - 30)));
    } else if (value >= 90 && value <= 97) {
        terminal_.SetForeground(AnsiToPcColour(static_cast<unsigned>(value - 90)) | 8);
    } else if (value == 39) {
        terminal_.SetForeground(PlainColour(true));
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
        terminal_.SetBackground(AnsiToPcColour(static_cast<unsigned>(value % 10)));
    } else if (value == 49) {
        terminal_.SetBackground(PlainColour(false));
    } else {
        return false;
    }
    terminal_.UpdateColourAttribute();
    return true;
}

void ANSUBTerm::ApplyAttribute(int value) {
    if (emulationMode == 0 && ansiColours && ApplyAnsiColour(value)) return;
    const int sum = value + emulationMode;
    switch (sum) {
        case 0:
        case 100:
        case MissingParameter:
        case MissingParameter + 100:
            terminal_.SetStyle({});
            if (ShowsColours()) {
                terminal_.SetForeground(PlainColour(true));
                terminal_.SetBackground(PlainColour(false));
                terminal_.UpdateColourAttribute();
            }
            return;
        case 1:
        case 101:
            terminal_.SetBold(1);
            return;
        case 4:
            terminal_.SetUnderline(1);
            return;
        case 5:
        case 105:
            terminal_.SetBlink(1);
            return;
        case 7:
        case 107:
            terminal_.SetReverse(1);
            return;
        case 22:
            terminal_.SetBold(0);
            return;
        case 24:
            terminal_.SetUnderline(0);
            return;
        case 25:
            terminal_.SetBlink(0);
            return;
        case 27:
            terminal_.SetReverse(0);
            return;
        case 108:
            terminal_.SetForeground(terminal_.Background());
            terminal_.UpdateColourAttribute();
            return;
        default:
            break;
    }
    if (sum >= 130 && sum <= 137) {
        terminal_.SetForeground(AnsiToPcColour(static_cast<unsigned>(sum - 130)));
        terminal_.UpdateColourAttribute();
    } else if (sum >= 140 && sum <= 147) {
        terminal_.SetBackground(AnsiToPcColour(static_cast<unsigned>(sum - 140)));
        terminal_.UpdateColourAttribute();
    }
}

void ANSUBTerm::DeviceStatusReport(const ecma48::Sequence& s, int&, int&) {
    if (s.TextLength() != 1 || s.Text()[0] != '6') return;
    char report[32];
    std::snprintf(report, sizeof report, "[%u;%uR", terminal_.Total().row - terminal_.Cursor().row,
                  terminal_.Cursor().column + 1);
    ReportToHost(report);
}

// --- parameter parsers ----------------------------------------------------------------------

void ANSUBTerm::ParseEscapeSequenceData(const unsigned char* params, int& first, int& second) {
    const unsigned char* separator =
        reinterpret_cast<const unsigned char*>(std::strchr(reinterpret_cast<const char*>(params), ';'));
    if (separator == nullptr) {
        first = ReadNumber(params);
        second = MissingParameter;
        return;
    }
    first = separator == params ? MissingParameter : ReadNumber(params);
    second = separator[1] == 0 ? MissingParameter : ReadNumber(separator + 1);
}

int ANSUBTerm::FlexiParseEscapeSequenceData(const unsigned char* params, int* values) {
    const char* text = reinterpret_cast<const char*>(params);
    if (*text == 0) {
        values[1] = MissingParameter;
        return 1;
    }
    if (std::strspn(text, ";") == std::strlen(text)) {
        values[1] = values[2] = MissingParameter;
        return 2;
    }
    int count = 0;
    const char* field = text;
    while (count < MaxAttributeValues) {
        const char* end = std::strchr(field, ';');
        values[++count] = (end == field || *field == 0)
                              ? MissingParameter
                              : ReadNumber(reinterpret_cast<const unsigned char*>(field));
        if (end == nullptr) break;
        field = end + 1;
    }
    return count;
}

// --- printable text -----------------------------------------------------------------------------

void ANSUBTerm::NewLine() {
    if (terminal_.Cursor().row > 0) {
        terminal_.MoveCursor(terminal_.Cursor().row - 1, 0);
    } else {
        terminal_.ScrollUp(1);
        terminal_.MoveCursor(0, 0);
    }
}

// A run longer than the rest of the row goes on row after row, each full row
// followed by the wrap, so no character of a long run is lost.
void ANSUBTerm::ProcessDsp(const unsigned char* text, unsigned int length) {
    // WriteString only reads the text it is given.
    char* next = const_cast<char*>(reinterpret_cast<const char*>(text));
    while (length > 0) {
        const unsigned room =
            terminal_.Total().column - std::min(terminal_.Cursor().column, terminal_.Total().column);
        if (room == 0) {
            NewLine();
            continue;
        }
        const unsigned count = std::min(length, room);
        terminal_.WriteString(next, static_cast<int>(count));
        terminal_.AdvanceCursor(count);
        if (count == room) NewLine();
        next += count;
        length -= count;
    }
    terminal_.UpdateCursor();
}

// One write for the whole report, so that a keystroke sent from another
// thread cannot land between the ESC and the rest.
void ANSUBTerm::ReportToHost(char* text) {
    std::string report = "\x1b";
    if (text != nullptr) report += text;
    terminal_.AnswerHost(report.data(), static_cast<int>(report.size()));
}

void ANSUBTerm::SetAnsubEmulationMode(int mode) { emulationMode = mode; }
void ANSUBTerm::SetWrapAroundMode(unsigned int mode) { wrapAroundMode = mode; }
void ANSUBTerm::SetMaxLine(int line) { terminal_.SetLastLine(static_cast<unsigned>(std::max(line, 0))); }
int ANSUBTerm::MaxLine() { return static_cast<int>(terminal_.LastLine()); }
