// termbase: the terminal that an emulation drives and a front end draws: the
// screen model with its screen operations, the front end's hooks, and the
// pipes, locks and key object of the link to the host.
//
// The parts: a Terminal is the screen model (screen_model.h) with the
// terminal's link to the host; an emulation (ANSUBTerm and the VT100 family)
// is an object of its own that drives one Terminal through its screen operations and reads its state
// (TerminalEmulation is what the terminal asks of it); a front end (VIOTerm,
// PMTerm) is a Terminal that overrides the screen operations to draw what
// they change. A program's main makes the front end, then its emulation
// over it, which attaches itself; a Terminal with no front end takes an
// emulation just as well (tests, benchmarks, the host's capture).
//
// The contract between emulation and front end:
// - The virtual screen operations (MoveCursor ... DeleteLine) do the model
//   step themselves and then draw. Terminal's own versions do only the model
//   step, so an emulation runs unchanged against a front end that draws
//   nothing. A front end overrides each one, calls Terminal::X() for the
//   model step and then draws the change.
// - Emulations call only the virtual operations for anything that changes the
//   model, never a model step followed by the virtual operation (that would
//   apply the change twice). The exceptions are the cursor step
//   AdvanceCursor() after WriteString(), which no virtual operation does, and
//   EraseCells() before a text write, which the write then overwrites anyway.
// - The emulation tells the front end what is not on the screen through the
//   front end's hooks (Beep, SetLED, OscReceived, PrivateModeRequested);
//   Terminal's own versions ignore them.
// - Every buffer access is bounds-checked: a row or column outside the buffer
//   changes nothing.
//
// The model's coordinates, cells, rows and history: screen_model.h.
//
// Ownership: the terminal owns the key object, both pipes and every lock
// and event it holds, whoever made them. It makes the message pipe client
// (named "CommMsgPipe", not opened: the front end opens it) and the screen
// mutex; the emulation makes the data pipe and hands it over, and the front end reads it and
// hands the bytes on through Receive(). The pipe event and the screen mutex
// serve the ANSI engine's stand-alone write loop alone (ansub_term.h); the
// front ends read and draw on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tterm/emulation/screen_model.h"

class KEY_OBJECT;
class NamedPipe;
class NamedDuplexMessagePipe;
class EventSemaphore;
class MutexSemaphore;

// What a terminal asks of the emulation attached to it.
class TerminalEmulation {
public:
    virtual ~TerminalEmulation() = default;
    // Bytes from the line, as the front end read them from the data pipe.
    virtual void Receive(const unsigned char* bytes, unsigned length) = 0;
    // The emulation's type name ("vt100", "ansi").
    virtual const char* GetTermName() = 0;
};

class Terminal : public ScreenModel {
public:
    // The model as ScreenModel makes it; the message pipe client and the
    // screen mutex made here.
    Terminal(ScreenSize& visible, ScreenSize& total, unsigned history);
    virtual ~Terminal();

    // Screen operations, in slot order; the front end overrides 1-26.
    virtual void MoveCursor(ScreenSize& position);  // cursor := position
    virtual void MoveCursor(unsigned row, unsigned column);
    virtual void HideCursor();                               // no model step
    virtual void ShowCursor();                               // no model step
    virtual void UpdateCursor();                             // no model step
    virtual void WriteChar(char c);                          // store at the cursor; cursor stays
    virtual void WriteCharAt(char c, ScreenSize& position);  // store there; cursor stays
    virtual void WriteCharAt(char c, unsigned row, unsigned column);
    virtual void WriteString(char* text, int length);  // store at the cursor, clipped at the row end
    virtual void WriteStringAt(char* text, int length, ScreenSize& position);
    virtual void WriteStringAt(char* text, int length, unsigned row, unsigned column);
    virtual void ScrollUp(unsigned lines);    // whole buffer; top lines to the history
    virtual void ScrollDown(unsigned lines);  // whole buffer; bottom lines lost
    virtual void ScrollRegionUp(unsigned lines);
    virtual void ScrollRegionDown(unsigned lines);
    virtual void InsertLine(unsigned lines);  // at the cursor row, inside the region
    virtual void ClearScreen();               // blank buffer
    virtual void EScreen();                   // buffer of 'E' (alignment pattern)
    virtual void ColorSwitchScreen();         // swap every cell's colours
    virtual void EraseToEOL();                // cursor column to the last column
    virtual void UpdateLine();                // no model step
    virtual void UpdateLine(unsigned row);    // no model step
    virtual void EraseToEndOfScreen();        // from the cursor to the bottom-right
    virtual void EraseToCursor();             // from the top-left to the cursor
    virtual void EraseLineToCursor();         // column 0 to the cursor column
    virtual void EraseCursorLine();
    // Editing in the cursor's row, which the front end overrides too; the
    // cursor stays, counts are cut to the cells from the cursor to the
    // row's end, and the blanks are the current colours' (as an erase's).
    virtual void InsertChars(unsigned count);  // blanks at the cursor, the rest moved right and cut at the edge
    virtual void DeleteChars(unsigned count);  // the cells after them moved left, blanks at the row's end
    virtual void EraseChars(unsigned count);   // blanked where they are
    // At the cursor row, inside the region; blank lines at its bottom.
    virtual void DeleteLine(unsigned lines);
    // New buffer size, kept from the top as a window's terminal does: the
    // top line stays on top and the cells that fit stay where they were; a
    // shorter buffer drops the lines below the cursor first, then the top
    // ones, which go to the history (the cursor keeps its line). The
    // region, offsets and maximum line are brought inside the new size, and
    // the history is emptied when the width changes.
    virtual void Resize(ScreenSize& total);
    // The front end's hooks; Terminal's own versions do nothing. The bell;
    virtual void Beep(unsigned frequency, unsigned milliseconds);
    // keyboard LEDs 1-4;
    virtual void SetLED(int led);
    virtual void ResetLED(int led);
    // an OSC string the host sent, whole (the window title may come in one);
    virtual void OscReceived(std::string_view text);
    // a DEC private mode the emulation does not keep itself (the mouse
    // reports, 9 and 1000-1006).
    virtual void PrivateModeRequested(int mode, bool set);

    // The emulation that drives this terminal; it attaches itself as it is
    // made and detaches as it goes.
    void Attach(TerminalEmulation* emulation) { emulation_ = emulation; }
    // Bytes from the line to the emulation (dropped while there is none).
    void Receive(const unsigned char* bytes, unsigned length) {
        if (emulation_) emulation_->Receive(bytes, length);
    }
    // The emulation's type name; "" without one.
    const char* GetTermName() const { return emulation_ ? emulation_->GetTermName() : ""; }

    // Line output to the host through the data pipe; length 0 means up to
    // the terminating zero. Nothing is sent while
    // there is no data pipe. Keys and pastes wait for room in the pipe while
    // the terminal runs, and no longer, so a host that has stopped reading
    // never holds up the terminal's end.
    void SendToHost(char* text, int length);
    void SendByteToHost(char c);
    // Pasted text in UTF-8, sent as SendToHost sends keys but in the line's
    // character set (host_link/line_text.h) rather than as code page 437.
    void SendTextToHost(std::string_view utf8Text);
    // The emulation's answers to the host (answerback, reports) never wait:
    // one that finds the pipe full is dropped, so a line that asks without
    // end and never reads cannot stop the screen.
    void AnswerHost(const char* text, int length);

    // Clears the running flag: every loop of the terminal ends.
    void Stop();

    // The key program, owned from here on (the previous one is deleted).
    KEY_OBJECT* KeyObject() const { return keyObject_.get(); }
    void SetKeyObject(KEY_OBJECT* keys);
    // False once Stop() was called.
    bool Running() const { return running_ != 0; }

    // The pipes to the host and the stand-alone engine's event and lock. The
    // emulation makes the data pipe, and the stand-alone engine the event of
    // its write loop, and hands them over; the terminal owns them from then on.
    NamedPipe* DataPipe() const { return dataPipe_.get(); }
    void SetDataPipe(NamedPipe* pipe);
    NamedDuplexMessagePipe* MessagePipe() const { return messagePipe_.get(); }
    EventSemaphore* PipeEvent() const { return pipeEvent_.get(); }
    void SetPipeEvent(EventSemaphore* event);
    MutexSemaphore* ScreenMutex() const { return screenMutex_.get(); }

private:
    // Bytes for the line, whole.
    void WriteToHost(const std::string& bytes);

    TerminalEmulation* emulation_ = nullptr;
    std::unique_ptr<KEY_OBJECT> keyObject_;
    std::atomic<int> running_{1};
    std::unique_ptr<NamedPipe> dataPipe_;
    std::unique_ptr<NamedDuplexMessagePipe> messagePipe_;
    std::unique_ptr<EventSemaphore> pipeEvent_;
    std::unique_ptr<MutexSemaphore> screenMutex_;
};
