// termvio: the text-mode front end of a terminal. VIOTerm draws the shared
// screen model on the text-mode screen (vio), runs the keyboard loop and the
// mouse thread with their local functions (view movement, cursor moving,
// selection, copy and paste, scroll-back), and answers the host's requests
// on the message pipe. A program class combines it with one emulation over
// the one virtual Terminal and names the front end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tterm/emulation/terminal.h"
#include "tterm/vio/backspace_key.h"
#include "vio/vio.h"

class VIOKeyObject;
class VioDialogs;
template <class Target>
class MemberThread;

class VIOTerm : public virtual Terminal {
public:
    VIOTerm(ScreenSize& visible, ScreenSize& virtualSize, char* termName);
    ~VIOTerm() override;

    virtual const char* GetFrontEndName() = 0;

    // Screen operations: the model step of Terminal, then the drawing.
    void MoveCursor(ScreenSize& position) override;
    void MoveCursor(unsigned row, unsigned column) override;
    void HideCursor() override;
    void ShowCursor() override;
    void UpdateCursor() override;
    void WriteChar(char c) override;
    void WriteCharAt(char c, ScreenSize& position) override;
    void WriteCharAt(char c, unsigned row, unsigned column) override;
    void WriteString(char* text, int length) override;
    void WriteStringAt(char* text, int length, ScreenSize& position) override;
    void WriteStringAt(char* text, int length, unsigned row, unsigned column) override;
    void ScrollUp(unsigned lines) override;
    void ScrollDown(unsigned lines) override;
    void ScrollRegionUp(unsigned lines) override;
    void ScrollRegionDown(unsigned lines) override;
    void InsertLine(unsigned lines) override;
    void ClearScreen() override;
    void EScreen() override;
    void ColorSwitchScreen() override;
    void EraseToEOL() override;
    void UpdateLine() override;
    void UpdateLine(unsigned row) override;
    void EraseToEndOfScreen() override;
    void EraseToCursor() override;
    void EraseLineToCursor() override;
    void EraseCursorLine() override;
    void Beep(unsigned frequency, unsigned milliseconds) override;

    void WriteCharAt(Character& cell, ScreenSize& position);
    void UpdateScreen();
    void ShiftLeft(unsigned n);
    void ShiftRight(unsigned n);
    void ShiftUp(unsigned n);
    void ShiftDown(unsigned n);

    // Input (keyboard loop on the program's main thread, mouse thread).
    void ReadLoop();
    int myKbdCharIn(_KBDKEYINFO* key);
    void ProcessMoving(_KBDKEYINFO& key);
    void ProcessSelecting(_KBDKEYINFO& key);
    void SelectText(Character** saved, char first);
    void ProcessScrollBack(_KBDKEYINFO& key);
    void ProcessMouse();
    void InteruptSignalHandler(int signal);

    // Message pipe.
    void StartMessageThread();
    // Stops the terminal and waits for the message and mouse threads. The
    // program's own class calls it in its destructor, before any part of the
    // object is gone: the message thread asks for the front end's name and
    // draws, the mouse thread draws.
    void StopThreads();
    void MessageLoop();
    void CopySelectToBuff();
    void ProcessPaste();
    // The host's word that the line has closed: the notice stays on the
    // bottom line and the next key ends the terminal.
    void ShowLineClosed(const std::string& notice);

    static VIOTerm* ThisInst;

protected:
    MemberThread<VIOTerm>* messageThread;
    MemberThread<VIOTerm>* mouseThread;
    ScreenSize selectAnchor{0, 0};
    ScreenSize selectEnd{0, 0};
    unsigned short mouseHandle = 0;
    unsigned char colours[5] = {0x07, 0x0E, 0x0D, 0x70, 0x0C};
    std::atomic<bool> lineClosed{false};  // set by the message thread, read by the keyboard loop
    // The command keys' menus and prompts, the transfer status box, the PULL prompt.
    std::unique_ptr<VioDialogs> dialogs;
    const BackspaceKey backspace = BackspaceKey::FromEnvironment();

private:
    // Bounds check of a position; a rejected one is logged with the text.
    bool Accept(unsigned row, unsigned column, const char* text);
    // Brings (row, column) into the window; true when the window moved (and was redrawn).
    bool BringIntoView(unsigned row, unsigned column);
    // Sets one of the window's offsets, redrawing only when it changes.
    bool MoveView(unsigned& offset, unsigned to);
    // Screen row of buffer row r (may lie outside the window).
    unsigned ScreenRow(unsigned row) const;
    void DrawCells(unsigned row, unsigned column, unsigned count);
    void DrawCursor();
    void ScrollScreen(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines, bool up);
    // Copies of every buffer row for the local modes, and their way back.
    Character** SaveScreen();
    void RestoreScreen(Character** saved);
    // Waits for the next key while the terminal runs; when it stopped, the
    // key reads as Scroll Lock off (every local mode ends) and false returns.
    bool NextKey(_KBDKEYINFO& key);
    // Waits for the next mouse event while the terminal runs.
    bool NextMouseEvent(MOUEVENTINFO& event, bool wait);
    // The break byte, sent from a thread once the signal has noted it.
    void SendPendingBreak();
    // Sends a pasted character and the rest of the paste already read, in pieces.
    void SendPasted(char first);
    void PauseOutput();
    void ResumeOutput();
    bool MoveSelectionEnd(const _KBDKEYINFO& key);
    // Asks the host for a clipboard exchange (copy or paste) and says whether
    // it agreed; the caller holds the message-pipe lock.
    bool ClipboardAccepts(std::uint32_t what, std::uint32_t count);
    // The selection's text in reading order, with its terminating NUL.
    std::string SelectionText() const;
};
