// termbase: the terminal's screen operations over its model, the front
// end's hooks and the host output.
#include "tterm/emulation/terminal.h"

#include <cstring>

#include "corelib/pipes.h"
#include "corelib/semaphore.h"
#include "keys/keyrun.h"
#include "tterm/host_link/line_text.h"

namespace {

MutexSemaphore* NewMutex() { return new MutexSemaphore(nullptr, Semaphore::Create, 0, SEM_INDEFINITE_WAIT); }

char messagePipeName[] = "CommMsgPipe";

}  // namespace

// The screen model is built first; the key object, data pipe and pipe event stay null until their
// setters run, so code that uses them has to allow for null.
Terminal::Terminal(ScreenSize& visibleSize, ScreenSize& totalSize, unsigned history)
    : ScreenModel(visibleSize, totalSize, history) {
    messagePipe_ =
        std::make_unique<NamedDuplexMessagePipe>(messagePipeName, 0, NP_ACCESS_DUPLEX | NP_NOINHERIT,
                                                 NP_TYPE_MESSAGE | NP_READMODE_MESSAGE, 1024, 1024, 1000);
    screenMutex_.reset(NewMutex());
}

// Defined here because the header only forward-declares the classes its unique_ptr members own,
// and deleting them needs the full types this file includes.
Terminal::~Terminal() = default;

// reset() deletes the object held before, so pointers obtained earlier from KeyObject() dangle
// afterwards. Passing the pointer already held would delete the object just stored.
void Terminal::SetKeyObject(KEY_OBJECT* keys) { keyObject_.reset(keys); }
void Terminal::SetDataPipe(NamedPipe* pipe) { dataPipe_.reset(pipe); }
void Terminal::SetPipeEvent(EventSemaphore* event) { pipeEvent_.reset(event); }

// --- screen operations: the model step only --------------------------------

void Terminal::MoveCursor(ScreenSize& position) { MoveCursor(position.row, position.column); }

void Terminal::MoveCursor(unsigned row, unsigned column) { PlaceCursor(row, column); }

void Terminal::HideCursor() {}
void Terminal::ShowCursor() {}
void Terminal::UpdateCursor() {}

void Terminal::WriteChar(char c) { StoreChar(c); }

// Forwards to the virtual row and column overload, so a front end's override of that one runs for
// this call too.
void Terminal::WriteCharAt(char c, ScreenSize& position) { WriteCharAt(c, position.row, position.column); }

void Terminal::WriteCharAt(char c, unsigned row, unsigned column) { StoreStringAt(&c, 1, row, column); }

void Terminal::WriteString(char* text, int length) { StoreString(text, length); }

void Terminal::WriteStringAt(char* text, int length, ScreenSize& position) {
    WriteStringAt(text, length, position.row, position.column);
}

void Terminal::WriteStringAt(char* text, int length, unsigned row, unsigned column) {
    StoreStringAt(text, length, row, column);
}

void Terminal::ScrollUp(unsigned lines) { ModelScrollUp(lines); }
void Terminal::ScrollDown(unsigned lines) { ModelScrollDown(lines); }

// Each pass moves the region one row. The count is capped at the buffer height, since by then no
// old line is left in the region: with 24 rows, a request for 1000 runs 24 passes.
void Terminal::ScrollRegionUp(unsigned lines) {
    for (unsigned i = 0; i < lines && i < Total().row; ++i) ModelRegionUp();
}

void Terminal::ScrollRegionDown(unsigned lines) {
    for (unsigned i = 0; i < lines && i < Total().row; ++i) ModelRegionDown();
}

void Terminal::InsertLine(unsigned lines) {
    for (unsigned i = 0; i < lines && i < Total().row; ++i) ModelInsertLine();
}

void Terminal::DeleteLine(unsigned lines) {
    for (unsigned i = 0; i < lines && i < Total().row; ++i) ModelDeleteLine();
}

void Terminal::InsertChars(unsigned count) { ModelInsertChars(count); }

void Terminal::DeleteChars(unsigned count) { ModelDeleteChars(count); }

void Terminal::EraseChars(unsigned count) { ModelEraseChars(count); }

void Terminal::ClearScreen() { ClearModel(); }
void Terminal::EScreen() { FillModel('E'); }
void Terminal::ColorSwitchScreen() { SwitchModelColours(); }
// EraseCells includes both ends, hence the - 1: in 80 columns with the cursor at 10, cells 10 to
// 79 go blank.
void Terminal::EraseToEOL() { EraseCells(Cursor().row, Cursor().column, Total().column - 1); }
void Terminal::UpdateLine() {}
void Terminal::UpdateLine(unsigned) {}
void Terminal::EraseToEndOfScreen() { EraseModelToEndOfScreen(); }
void Terminal::EraseToCursor() { EraseModelToCursor(); }
// The cursor's own cell is erased too: at column 10, 11 cells go blank.
void Terminal::EraseLineToCursor() { EraseCells(Cursor().row, 0, Cursor().column); }
void Terminal::EraseCursorLine() { EraseModelRow(Cursor().row, 1); }

void Terminal::Resize(ScreenSize& newTotal) { ResizeModel(newTotal); }

void Terminal::Beep(unsigned, unsigned) {}
void Terminal::SetLED(int) {}
void Terminal::ResetLED(int) {}
void Terminal::OscReceived(std::string_view) {}
void Terminal::PrivateModeRequested(int, bool) {}

// --- host output --------------------------------------------------------------

void Terminal::SendToHost(char* text, int length) {
    // WriteToHost() uses the pipe without a check, so the null test has to come first.
    if (dataPipe_ == nullptr || text == nullptr || length < 0) return;
    // Length 0 requires zero-terminated text; a positive length is taken as it is, zero bytes
    // included.
    const unsigned long count = length == 0 ? std::strlen(text) : static_cast<unsigned long>(length);
    if (count == 0) return;
    WriteToHost(line_text::KeysForLine(std::string_view(text, count)));
}

void Terminal::SendTextToHost(std::string_view utf8Text) {
    if (dataPipe_ == nullptr || utf8Text.empty()) return;
    WriteToHost(line_text::PasteForLine(utf8Text));
}

// The callback is what lets a wait for room in the pipe end once Stop() clears the flag.
void Terminal::WriteToHost(const std::string& bytes) {
    dataPipe_->WriteBufWhile(bytes.data(), bytes.size(), [this] { return running_ != 0; });
}

// The length must be 1: 0 would make strlen() read past this single character.
void Terminal::SendByteToHost(char c) { SendToHost(&c, 1); }

void Terminal::AnswerHost(const char* text, int length) {
    if (dataPipe_ == nullptr || text == nullptr || length < 0) return;
    const unsigned long count = length == 0 ? std::strlen(text) : static_cast<unsigned long>(length);
    // The empty callback means no waiting for room, and the bytes skip the line_text conversion
    // that keys and pastes get.
    if (count > 0) dataPipe_->WriteBufWhile(text, count, {});
}

// The flag is atomic, so another thread may call this while a write waits. Nothing in the class
// sets it back to 1.
void Terminal::Stop() { running_ = 0; }
