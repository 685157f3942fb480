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

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// 38:5:n, 38:2:r:g:b, and 38:2:space:r:g:b with its colour space left out.
ExtendedColour ReadColonColour(std::string_view field) {
    int values[6];
    int count = 0;
    while (count < 6) {
        const std::size_t colon = field.find(':');
        const std::string_view part = field.substr(0, colon);
        // The number ends at the colon, the ";" or the end of the string.
        values[count++] = part.empty()
                              ? ANSUBTerm::MissingParameter
                              : ANSUBTerm::ReadNumber(reinterpret_cast<const unsigned char*>(part.data()));
        if (colon == std::string_view::npos) break;
        field.remove_prefix(colon + 1);
    }
    if (count == 6 && values[1] == 2) {
        values[2] = values[3];
        values[3] = values[4];
        values[4] = values[5];
        count = 5;
    }
    return ReadExtendedColour(values, count, ANSUBTerm::MissingParameter);
}

}  // namespace

ANSUBTerm::ANSUBTerm(int mode, ScreenSize& visible, ScreenSize& total)
    : Terminal(visible, total, 0), constructionMode(mode) {
    if (mode != 1) return;
    dataPipe = new (std::nothrow) NamedPipe(dataPipeName, 0, 0x4082, 1, 1024, 1024, 1000);
    pipeEvent = new (std::nothrow) EventSemaphore(nullptr, Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
    writeThread = new (std::nothrow) WriteThread(this, &ANSUBTerm::WriteLoop, Thread::DefaultStackSize);
    if (dataPipe == nullptr || pipeEvent == nullptr || writeThread == nullptr) {
        rc = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    dataPipe->SetEventSemaphore(*pipeEvent, 0);
    dataPipe->Open();
}

// The loop is woken through the pipe's event semaphore, so the pipe stays
// untouched until the thread has ended.
ANSUBTerm::~ANSUBTerm() {
    if (writeThread == nullptr) return;
    running = 0;
    pipeEvent->Post();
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
    unsigned int escState = 0;
    unsigned char chunk[ChunkSize];
    while (running) {
        pipeEvent->Reset();
        if (dataPipe->GetCharWaitRead() == 0 && dataPipe->GetStatus() == NP_STATE_CONNECTED) {
            pipeEvent->Wait();
            continue;
        }
        chunk[0] = static_cast<unsigned char>(dataPipe->ReadCharacter());
        if (dataPipe->rc != 0) break;
        unsigned length = 1;
        const unsigned long waiting = dataPipe->GetCharWaitRead();
        if (waiting > 0) {
            dataPipe->ReadBuf(reinterpret_cast<char*>(chunk + 1),
                              std::min<unsigned long>(waiting, ChunkSize - 1));
            if (dataPipe->rc == 0) length += static_cast<unsigned>(dataPipe->bytesRead);
        }
        if (outputGate != nullptr) outputGate->Wait();
        screenMutex->Request();
        ProcessChunk(chunk, length, &escState);
        screenMutex->Release();
    }
    running = 0;
}

void ANSUBTerm::ProcessChunk(unsigned char* chunk, unsigned length, unsigned int* escState) {
    unsigned i = 0;
    while (i < length) {
        const unsigned char c = chunk[i];
        if (controlString.Active()) {
            if (controlString.Feed(c) == ControlString::Step::EndedByEscape) ProcessControl(27, escState);
            ++i;
        } else if (c < 0x20) {
            ProcessControl(c, escState);
            ++i;
        } else if (*escState != 0) {
            ProcessPotentialANSIescape(c, escState);
            ++i;
        } else {
            unsigned j = i + 1;
            while (j < length && chunk[j] >= 0x20) ++j;
            ProcessDsp(chunk + i, j - i);
            i = j;
        }
    }
}

// --- control characters -----------------------------------------------------------

void ANSUBTerm::ProcessControl(unsigned char c, unsigned int* escState) {
    *escState = 0;
    switch (c) {
        case 7:
            Beep(1000, 250);
            break;
        case 8:
            if (cursor.column != 0) MoveCursor(cursor.row, cursor.column - 1);
            break;
        case 10:
            if (cursor.row != 0) {
                MoveCursor(cursor.row - 1, cursor.column);
            } else {
                ScrollUp(1);
                MoveCursor(0, cursor.column);
            }
            break;
        case 13:
            MoveCursor(cursor.row, 0);
            break;
        case 27:
            *escState = 1;
            break;
        default:
            break;
    }
}

// --- sequence collection ---------------------------------------------------------------

bool ANSUBTerm::StoreSequenceChar(unsigned char c, unsigned int* escState) {
    const unsigned next = *escState + 1;
    // The last parameter position must leave room for the final letter.
    const unsigned limit = IsLetter(c) ? MaxParameterChars + 3 : MaxParameterChars + 2;
    if (next == 2) sequence.overflow = false;
    if (next > limit) {
        sequence.overflow = true;
        return false;
    }
    sequence.buffer[next - 1] = c;
    sequence.buffer[next] = 0;
    *escState = next;
    return true;
}

void ANSUBTerm::TakeParameters(unsigned int escState) {
    const unsigned count = escState >= 4 ? std::min(escState - 3, MaxParameterChars) : 0;
    std::memcpy(sequence.params, sequence.buffer + 2, count);
    sequence.params[count] = 0;
    sequence.paramLength = static_cast<int>(count);
}

void ANSUBTerm::CursorToLineColumn(int& line, int& column) {
    line = static_cast<int>(total.row) - static_cast<int>(cursor.row);
    column = static_cast<int>(cursor.column) + 1;
}

void ANSUBTerm::MoveToLineColumn(int line, int column) {
    if (line < 1 || column < 1) return;
    MoveCursor(total.row - static_cast<unsigned>(line), static_cast<unsigned>(column - 1));
}

void ANSUBTerm::ProcessPotentialANSIescape(unsigned char c, unsigned int* escState) {
    const bool stored = StoreSequenceChar(c, escState);
    if (*escState == 2) {
        if (c != '[') {
            *escState = 0;
            if (const ControlString::Kind kind = ControlString::Introduced(c);
                kind != ControlString::Kind::None)
                controlString.Begin(kind);
        }
        return;
    }
    if (!IsLetter(c) || *escState < 3) return;
    if (stored && !sequence.overflow) {
        CursorToLineColumn(sequence.line, sequence.column);
        TakeParameters(*escState);
        sequence.final = c;
        ProcessANSUB(sequence.params, sequence.paramLength, sequence.final, sequence.line, sequence.column);
        MoveToLineColumn(sequence.line, sequence.column);
    }
    *escState = 0;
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

int ANSUBTerm::ProcessANSUB(unsigned char* params, int& paramLen, unsigned char& final, int& line,
                            int& column) {
    int n = paramLen > 0 ? ReadNumber(params) : 1;
    if (n < 1) n = 1;
    const int maximumLine = MaxLine();
    const int columns = static_cast<int>(total.column);
    switch (final + emulationMode) {
        case 'A':
        case 'A' + 100:
            line = std::max(line - n, 1);
            break;
        case 'B':
        case 'B' + 100:
            line = std::min(line + n, maximumLine);
            break;
        case 'C':
        case 'C' + 100:
            column = std::min(column + n, columns);
            break;
        case 'D':
        case 'D' + 100:
            column = std::max(column - n, 1);
            break;
        case 'H':
        case 'H' + 100:
        case 'f':
        case 'f' + 100:
            CursorAddress(params, paramLen, line, column);
            break;
        case 'J':
        case 'J' + 100:
            EraseInScreen(params, paramLen, line, column);
            break;
        case 'K':
        case 'K' + 100:
            EraseInLine(params, paramLen);
            break;
        case 'm':
        case 'm' + 100:
            CharacterAttributes(params, paramLen);
            break;
        case 'n' + 100:
            DeviceStatusReport(params, paramLen);
            break;
        default:
            return 0;
    }
    return 1;
}

void ANSUBTerm::CursorAddress(unsigned char* params, int paramLen, int& line, int& column) {
    if (paramLen == 0) {
        line = column = 1;
        return;
    }
    int first, second;
    ParseEscapeSequenceData(params, first, second);
    if (first == MissingParameter) first = 1;
    if (second == MissingParameter) second = 1;
    if (first >= 1 && first <= MaxLine() && second >= 1 && second <= static_cast<int>(total.column)) {
        line = first;
        column = second;
    } else if (first == 999 && second == 999) {
        line = MaxLine();
        column = static_cast<int>(total.column);
    }
}

void ANSUBTerm::EraseInScreen(unsigned char* params, int paramLen, int& line, int& column) {
    if (paramLen > 1) return;
    const unsigned char p = paramLen == 0 ? '0' : params[0];
    if (p == '0' && emulationMode == 0) {
        EraseToEndOfScreen();
    } else if (p == '1' && emulationMode == 0) {
        EraseToCursor();
    } else if (p == '2') {
        ClearScreen();
        if (emulationMode == 100) line = column = 1;
    }
}

void ANSUBTerm::EraseInLine(unsigned char* params, int paramLen) {
    if (paramLen > 1) return;
    const unsigned char p = paramLen == 0 ? '0' : params[0];
    if (p == '0') {
        EraseToEOL();
    } else if (p == '1' && emulationMode == 0) {
        EraseLineToCursor();
    } else if (p == '2' && emulationMode == 0) {
        EraseCursorLine();
    }
}

void ANSUBTerm::CharacterAttributes(unsigned char* params, int paramLen) {
    if (paramLen == 0) {
        ApplyAttribute(0);
        UpdateAttribute();
        return;
    }
    const int count = FlexiParseEscapeSequenceData(params, sequence.values);
    // The fields of the string, in step with the values: a colon field keeps
    // its sub-parameters there.
    const char* field = reinterpret_cast<const char*>(params);
    for (int i = 1; i <= count; ++i) {
        const char* end = std::strchr(field, ';');
        const std::string_view text(field, end ? static_cast<std::size_t>(end - field) : std::strlen(field));
        field = end ? end + 1 : field + text.size();
        const int value = sequence.values[i];
        if (value != 38 && value != 48) {
            ApplyAttribute(value);
        } else if (text.find(':') != std::string_view::npos) {
            ApplyExtendedColour(ReadColonColour(text));
        } else {
            const ExtendedColour colour =
                ReadExtendedColour(sequence.values + i, count - i + 1, MissingParameter);
            ApplyExtendedColour(colour);
            i += colour.consumed - 1;
        }
    }
    UpdateAttribute();
}

// Only the dialect that shows colours takes them; the other consumes them.
void ANSUBTerm::ApplyExtendedColour(const ExtendedColour& colour) {
    if (!colour.given || emulationMode != 100) return;
    (colour.foreground ? foreground : background) = colour.pcColour;
    UpdateColourAttribute();
}

void ANSUBTerm::ApplyAttribute(int value) {
    const int sum = value + emulationMode;
    switch (sum) {
        case 0:
        case 100:
        case MissingParameter:
        case MissingParameter + 100:
            bold = reverse = underline = blink = 0;
            if (emulationMode == 100) {
                foreground = 7;
                background = 0;
                UpdateColourAttribute();
            }
            return;
        case 1:
        case 101:
            bold = 1;
            return;
        case 4:
            underline = 1;
            return;
        case 5:
        case 105:
            blink = 1;
            return;
        case 7:
        case 107:
            reverse = 1;
            return;
        case 22:
            bold = 0;
            return;
        case 24:
            underline = 0;
            return;
        case 25:
            blink = 0;
            return;
        case 27:
            reverse = 0;
            return;
        case 108:
            foreground = background;
            UpdateColourAttribute();
            return;
        default:
            break;
    }
    if (sum >= 130 && sum <= 137) {
        foreground = AnsiToPcColour(static_cast<unsigned>(sum - 130));
        UpdateColourAttribute();
    } else if (sum >= 140 && sum <= 147) {
        background = AnsiToPcColour(static_cast<unsigned>(sum - 140));
        UpdateColourAttribute();
    }
}

void ANSUBTerm::DeviceStatusReport(unsigned char* params, int paramLen) {
    if (paramLen != 1 || params[0] != '6') return;
    char report[32];
    std::snprintf(report, sizeof report, "[%u;%uR", total.row - cursor.row, cursor.column + 1);
    ReportToHost(report);
}

// --- parameter parsers ----------------------------------------------------------------------

void ANSUBTerm::ParseEscapeSequenceData(unsigned char* params, int& first, int& second) {
    const unsigned char* separator =
        reinterpret_cast<const unsigned char*>(std::strchr(reinterpret_cast<char*>(params), ';'));
    if (separator == nullptr) {
        first = ReadNumber(params);
        second = MissingParameter;
        return;
    }
    first = separator == params ? MissingParameter : ReadNumber(params);
    second = separator[1] == 0 ? MissingParameter : ReadNumber(separator + 1);
}

int ANSUBTerm::FlexiParseEscapeSequenceData(unsigned char* params, int* values) {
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
    if (cursor.row > 0) {
        MoveCursor(cursor.row - 1, 0);
    } else {
        ScrollUp(1);
        MoveCursor(0, 0);
    }
}

// A run longer than the rest of the row goes on row after row, each full row
// followed by the wrap, so no character of a long run is lost.
void ANSUBTerm::ProcessDsp(unsigned char* text, unsigned int length) {
    char* next = reinterpret_cast<char*>(text);
    while (length > 0) {
        const unsigned room = total.column - std::min(cursor.column, total.column);
        if (room == 0) {
            NewLine();
            continue;
        }
        const unsigned count = std::min(length, room);
        WriteString(next, static_cast<int>(count));
        AdvanceCursor(count);
        if (count == room) NewLine();
        next += count;
        length -= count;
    }
    UpdateCursor();
}

// One write for the whole report, so that a keystroke sent from another
// thread cannot land between the ESC and the rest.
void ANSUBTerm::ReportToHost(char* text) {
    std::string report = "\x1b";
    if (text != nullptr) report += text;
    AnswerHost(report.data(), static_cast<int>(report.size()));
}

void ANSUBTerm::SetAnsubEmulationMode(int mode) { emulationMode = mode; }
void ANSUBTerm::SetWrapAroundMode(unsigned int mode) { wrapAroundMode = mode; }
void ANSUBTerm::SetMaxLine(int line) { maxLine = static_cast<unsigned>(std::max(line, 0)); }
int ANSUBTerm::MaxLine() { return static_cast<int>(maxLine); }
