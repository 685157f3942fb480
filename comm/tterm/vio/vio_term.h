// termvio: the text-mode front end of a terminal. VIOTerm runs the program's
// one event loop (vio's): the data pipe's bytes go to the emulation
// (Receive) in reads of up to 64 KiB and the rows they damaged are drawn on
// the text-mode screen; the host's records are read from the message pipe as
// they come; the keyboard loop and the mouse handler keep their local
// functions (view movement, cursor moving, selection, copy and paste,
// scroll-back). Everything runs on the program's main thread. It is the
// Terminal the program's emulation drives, which attaches itself to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/screen_size.h"
#include "tterm/emulation/terminal.h"
#include "tterm/host_link/online_clock.h"
#include "tterm/vio/backspace_key.h"
#include "vio/vio.h"

class VIOKeyObject;
class VioDialogs;

class VIOTerm : public Terminal {
public:
    // termName is the key file's and settings' type ("vt100"), frontEndName
    // what the host is told (TM_FRONT_END), history the scroll-back's lines.
    VIOTerm(ScreenSize& visible, ScreenSize& virtualSize, char* termName, const char* frontEndName,
            unsigned history = DefaultHistoryLines);
    ~VIOTerm() override;

    const char* GetFrontEndName() const { return frontEndName_; }

    // Screen operations. The model's own steps mark the rows they change and
    // DrawDamage() draws those rows; these overrides add what the text-mode
    // screen needs beyond that: the cursor, the log of rejected positions,
    // the window following what is written, the bell, and the redraw of a
    // row at once (the local functions' UpdateLine).
    void MoveCursor(ScreenSize& position) override;
    void MoveCursor(unsigned row, unsigned column) override;
    void HideCursor() override;
    void ShowCursor() override;
    void UpdateCursor() override;
    void WriteCharAt(char c, ScreenSize& position) override;
    void WriteCharAt(char c, unsigned row, unsigned column) override;
    void WriteString(char* text, int length) override;
    void WriteStringAt(char* text, int length, ScreenSize& position) override;
    void WriteStringAt(char* text, int length, unsigned row, unsigned column) override;
    void UpdateLine() override;
    void UpdateLine(unsigned row) override;
    void Beep(unsigned frequency, unsigned milliseconds) override;
    // Draws the rows changed since the last call that the window shows, and the cursor.
    void DrawDamage();

    void WriteCharAt(Character& cell, ScreenSize& position);
    void UpdateScreen();
    // The screen's size, fixed or the window's (followed while the keyboard
    // loop waits for a key outside the local modes), applied at once.
    void ChooseSize(const screen_size::Choice& choice);
    void ShiftLeft(unsigned n);
    void ShiftRight(unsigned n);
    void ShiftUp(unsigned n);
    void ShiftDown(unsigned n);

    // Input: the keyboard loop, and the mouse handler the loop calls when a
    // mouse event waits (one selection, from a press of button 1 to its release).
    void ReadLoop();
    int myKbdCharIn(_KBDKEYINFO* key);
    void ProcessMoving(_KBDKEYINFO& key);
    void ProcessSelecting(_KBDKEYINFO& key);
    void SelectText(Character** saved, char first);
    // Scroll-back: PgUp under Scroll Lock pages through the history until
    // Scroll Lock goes off; Ctrl+] / asks for a text and shows the newest
    // line that holds it, highlighted, until Esc. In both, PgUp and PgDn
    // page, Ctrl+] / searches, n goes to the next older match and N to the
    // next newer one; the bottom line tells where the view is.
    void ProcessScrollBack(_KBDKEYINFO& key);
    void SearchScrollBack();
    // The bottom line tells what Scroll Lock on or off means now.
    void ShowScrollLockState(bool on);
    void ProcessMouse();
    void InteruptSignalHandler(int signal);

    // The pipes: watched by the event loop from here on (the data pipe must
    // be open; the message pipe is opened here, or as soon as the host has it).
    void StartServing();
    // What the loop calls when the data pipe is readable: one read of up to
    // BlockSize bytes to the emulation, then the damage drawn. A closed pipe
    // (its last bytes shown) stops the terminal.
    void ReadData();
    // The host's records waiting on the message pipe.
    void ReadHostMessages();
    static constexpr unsigned BlockSize = 64 * 1024;
    void CopySelectToBuff();
    void ProcessPaste();
    // The host's word that the line has closed: the notice stays on the
    // bottom line and the next key ends the terminal.
    void ShowLineClosed(const std::string& notice);
    // The status line below the screen: the session's online time, the
    // front end and the help key, its clock drawn once a second. Ctrl+] i
    // shows and hides it; KALTRIX_STATUS_LINE=on starts with it shown.
    void ShowStatusLine(bool on);
    static bool StatusLineWanted();

    static VIOTerm* ThisInst;

protected:
    ScreenSize selectAnchor{0, 0};
    ScreenSize selectEnd{0, 0};
    unsigned short mouseHandle = 0;
    unsigned char colours[5] = {0x07, 0x0E, 0x0D, 0x70, 0x0C};
    std::optional<screen_size::Choice> sizeChoice;  // none: the size made with stays
    bool lineClosed = false;  // the host said the line has closed
    // The command keys' menus and prompts, the transfer status box, the PULL prompt.
    std::unique_ptr<VioDialogs> dialogs;
    const BackspaceKey backspace = BackspaceKey::FromEnvironment();

private:
    // Bounds check of a position; a rejected one is logged with the text.
    bool Accept(unsigned row, unsigned column, const char* text);
    // Brings (row, column) into the window; true when the window moved (and was redrawn).
    bool BringIntoView(unsigned row, unsigned column);
    // Sets the window's offsets, redrawing only when they change.
    bool MoveView(unsigned rowOffset, unsigned columnOffset);
    // Screen row of buffer row r (may lie outside the window).
    unsigned ScreenRow(unsigned row) const;
    void DrawCells(unsigned row, unsigned column, unsigned count);
    void DrawCursor();
    // Copies of every buffer row for the local modes, and their way back.
    Character** SaveScreen();
    void RestoreScreen(Character** saved);
    // Waits for the next key while the terminal runs; when it stopped, the
    // key reads as Scroll Lock off (every local mode ends) and false returns.
    bool NextKey(_KBDKEYINFO& key);
    // myKbdCharIn, and for the keyboard loop's own wait also the window's size followed.
    int WaitForKey(_KBDKEYINFO* key, bool followWindow);
    // Brings the screen to the size chosen for the window as it is now: the
    // model resized, everything drawn again, the host told (TM_WINDOW_SIZE).
    void FollowWindow();
    // Waits for the next mouse event while the terminal runs.
    bool NextMouseEvent(MOUEVENTINFO& event);
    // Opens the message pipe and watches it; false while the host's end is not there.
    bool WatchMessagePipe();
    // The break byte, sent from a thread once the signal has noted it.
    void SendPendingBreak();
    // Sends a pasted character and the rest of the paste already read, in pieces.
    void SendPasted(char first);
    // Output waits (the data pipe is not read) while a local mode runs; they nest.
    void PauseOutput();
    void ResumeOutput();
    bool MoveSelectionEnd(const _KBDKEYINFO& key);
    // Asks the host for a clipboard exchange (copy or paste) and says whether
    // it agreed.
    bool ClipboardAccepts(std::uint32_t what, std::uint32_t count);
    // The selection's text in reading order, with its terminating NUL.
    std::string SelectionText() const;

    enum class Browse { WhileScrollLock, UntilEsc };
    void BrowseHistory(Browse how, _KBDKEYINFO& key, bool askFirst);
    // Asks for the text to look for; false when the user backed out.
    bool AskSearchText();
    // Shows the next match older or newer than the current one (or the view),
    // highlighted; false when there is none.
    bool ShowMatch(bool older);
    void HighlightMatch();
    void ShowScrollBackState(Browse how, const std::string& note);

    void DrawStatusLine();
    // The line has closed: the clock stops where it is, beside the notice.
    void HangUpClock(const std::string& notice);

    OnlineClock online_;
    bool statusLine_ = false;
    std::string closedNotice_;
    const char* frontEndName_;
    std::vector<unsigned char> block_;  // the data pipe's bytes, one read at a time
    std::string searchText_;           // code page 437
    HistoryMatch match_{};
    unsigned pauses_ = 0;
    bool messagesWatched_ = false;
};
