// termpm: the windowed front end of a terminal. PMTerm draws the shared
// screen model in a window (a CellView fed through a DisplayFrame), hands keys
// to the key program as (character, scan code, FLAGS), and carries out the
// window's own functions: mouse selection in blocks or sweeps, copy and paste
// through the desktop clipboard, scroll-back through the history, font and
// colour choice, the commands of its menus and accelerators, and its side of
// the message pipe. It is the Terminal the program's emulation drives: a
// program class derives from it, holds the emulation (which attaches itself)
// and names the front end; the bytes the window reads from the data pipe go
// to the emulation (Receive).
//
// Threads: one. The window reads both pipes on the GUI thread as their
// socket notifiers fire: up to BlockSize bytes of the data pipe at a time go
// to the emulation, whose screen operations copy what changed into the frame
// that the window paints. A local mode that holds the output (scroll-back)
// and the jump limit stop the data pipe's reading; what the host sends
// meanwhile waits in the pipe, and nothing waits on the GUI thread.
#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tterm/pm/cell_view.h"
#include "tterm/pm/display_frame.h"
#include "tterm/pm/mouse_report.h"
#include "tterm/pm/pm_settings.h"
#include "tterm/pm/text_selection.h"
#include "tterm/host_link/online_clock.h"
#include "tterm/host_link/phonebook_list.h"
#include "tterm/host_link/protocol_offer.h"
#include "tterm/emulation/terminal.h"
#include "window/types.h"

class QWidget;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QContextMenuEvent;
class StatusBar;
class PMClientWindow;
class PhonebookDialog;
struct PipeMessage;

// Makes the status bar of a window: parent window handle, window id.
using StatusBarFactory = StatusBar* (*)(unsigned long parent, int id);

class PMTerm : public Terminal {
public:
    // The size limits of the window, in cells, for both sizes.
    static constexpr unsigned MinimumSize = 10;
    static constexpr unsigned MaximumSize = 400;
    // The most bytes read from the data pipe at a time.
    static constexpr unsigned BlockSize = 64 * 1024;
    // The lines of the scroll-back.
    static constexpr unsigned ScrollBackLines = 500;

    // windowName names the window's settings in the profile and its title;
    // statusBar is filled with the bar that factory makes; termName is the
    // key program's base name; contextMenus says whether the program's menus
    // 2 (with a selection) and 3 (without) open on the right mouse button.
    PMTerm(const char* windowName, StatusBar** statusBar, ScreenSize& physical, ScreenSize& virtualSize,
           const char* title, StatusBarFactory factory, const char* termName, const char* profileName,
           int contextMenus);
    ~PMTerm() override;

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
    void InsertChars(unsigned count) override;
    void DeleteChars(unsigned count) override;
    void EraseChars(unsigned count) override;
    void DeleteLine(unsigned lines) override;
    void Beep(unsigned frequency, unsigned milliseconds) override;
    void Resize(ScreenSize& total) override;

    // Opens the data pipe and watches it, and the message pipe (opened now,
    // or once a second until the host has it), with socket notifiers; false
    // when the data pipe cannot be opened. When the host closes the data
    // pipe, what it sent before is shown and the window closes.
    bool StartTerminal();
    // Stops the terminal and both pipes' notifiers. The program's own class
    // calls it first in its destructor, before any part of the object is gone.
    void StopTerminal();
    void ShowWindow();
    // The emulation's normal colours, which the colour choice shows differently.
    void SetNormalColours(unsigned foreground, unsigned background);
    // Carries out a command of the menus, accelerators or status bar.
    void Command(int id);
    // The state the status bar's menu shows for "BS -> DEL".
    bool BackspaceSendsDelete() const { return settings_.backspaceDelete; }
    // The emulation's word to the front end: a DEC private mode it leaves to
    // the front end (the mouse reports); an OSC string taken whole (OSC 0 and
    // 2 name the window); the LEDs, which are the status bar's.
    void PrivateModeRequested(int mode, bool set) override;
    void OscReceived(std::string_view osc) override;
    void SetLED(int led) override;
    void ResetLED(int led) override;

    int jumpLimit = 0;          // see display_frame.h
    unsigned char bbsFlag = 0;  // set: the cursor is a block, as on a BBS caller's PC; else a bar

    // For tests and screenshots: the window's screen, its frame and client.
    CellView* View() const { return view_; }
    QWidget* FrameWindow() const;
    winlib::HWND Client() const;

private:
    // --- view (pm_term.cpp) ---
    unsigned ScreenRow(unsigned row) const;
    bool BringIntoView(unsigned row, unsigned column);
    void DrawCells(unsigned row, unsigned column, unsigned count);
    void DrawRows(unsigned from, unsigned to);  // buffer rows, both included
    // The cursor's row changed from the cursor to its end: the selection told, the cells drawn.
    void RowEditedFromCursor();
    void DrawAll();
    void DrawCursor();
    void BuildWindow(const char* title);
    void AddStatusBar(winlib::HWND client);
    void KeyboardBackFromMenus();
    // Sizes the frame so that the view shows the visible rows and columns.
    void FitWindowToGrid();
    int MenuBarHeight() const;
    void GridChanged(unsigned rows, unsigned columns);
    // Ends the window's message loop, closing the dialogs open over it.
    void CloseWindow();

    // --- input (pm_input.cpp) ---
    void KeyPressed(QKeyEvent* event);
    bool Accelerator(QKeyEvent* event);
    bool UnheardAccelerator(QKeyEvent* event);
    void MouseAction(QMouseEvent* event);
    void Wheel(QWheelEvent* event);
    void ContextMenu(QContextMenuEvent* event);
    // Output held by a local mode: the data pipe is not read until as many
    // resumes as pauses have come.
    void PauseOutput();
    void ResumeOutput();
    // Scroll-back: pages through the history while output waits.
    bool InScrollBack() const { return !savedRows_.empty(); }
    void EnterScrollBack();
    void LeaveScrollBack();
    void ScrollBackPage(bool older);
    void ScrollBackToOldest();
    void ShowScrollPosition();
    // Selection in buffer cells.
    QString SelectedText() const { return selection_.Text(); }
    // The text under the selection, read from the buffer.
    QString ReadSelection() const;
    void SelectAll();
    void Deselect();
    // The selection's text after a change of it, for the copy and the
    // desktop's primary selection.
    void SelectionMade();
    void ShowSelection();
    // The model changed cells (buffer rows bottom..top, columns left..right)
    // or moved rows; the selection follows, or ends.
    void TextChanged(unsigned top, unsigned bottom, unsigned left, unsigned right);
    void RowsScrolled(unsigned top, unsigned bottom, unsigned left, unsigned right, unsigned lines, bool up,
                      bool toHistory);
    // The buffer cell under a point of the view.
    TextSelection::Cell BufferCell(const QPoint& point) const;
    // A double click: the word under the cell.
    void SelectWord(TextSelection::Cell cell);
    // The mouse as the program on the line asked for it (view cells).
    void ReportMouse(QMouseEvent* event);
    void SendMouseReport(MouseReport::Button button, MouseReport::Action action, unsigned row,
                         unsigned column, Qt::KeyboardModifiers modifiers, MouseReport::Button held);

    // --- commands (pm_commands.cpp) ---
    void CopyToClipboard();
    void CopyToLine();
    void Paste();
    // The desktop's primary selection to the line (the middle button).
    void PastePrimary();
    void PasteText(const QString& text);
    void ChooseFont();
    void ChooseColours();
    void SaveSettings();
    void ApplySettings();
    void ShowHelp(int id);
    void ClearWindow();
    void RedrawWindow();

    // --- transfers (pm_transfer.cpp) ---
    // Asks the host for its protocols of a direction (TRANSFER_*).
    void AskForProtocols(std::uint32_t direction);
    // On the GUI thread: the protocol list, the files, the request.
    void ChooseTransfer(const ProtocolOffer& offer);
    // The files for the transfer, chosen in a file dialog; empty when the
    // user backed out.
    std::vector<std::string> ChooseTransferFiles(const ProtocolOffer& offer, const std::string& protocol);
    // A running transfer's state or its outcome on the status bar, and the
    // Transfer menu's items off while one runs; from any thread.
    void ShowTransferState(const std::string& text, bool running);

    // --- the session's capture (pm_capture.cpp) ---
    // "Capture to file...": asks the host whether one runs.
    void AskForCapture();
    // On the GUI thread, with the host's answer: stops the running capture,
    // or starts one into a file chosen in a file dialog (the host's name offered).
    void ChooseCapture(bool running, const std::string& file);
    // The host's news of the capture on the status bar, the menu item checked while one runs.
    void ShowCaptureState(const std::string& text, bool running);

    // --- the line's controls (pm_line.cpp) ---
    // Asks the host to work a control of the line (LINE_*); the answer
    // comes as TM_LINE_STATE.
    void LineControl(std::uint32_t control, const std::string& text = "");
    // Asks for the speed and framing in a dialog, then the host to set them.
    void ChangeSerialSettings();
    // A line for the status bar's text, which stays until the next; from any thread.
    void ShowStatusText(const std::string& text);

    // --- the dialing directory (pm_phonebook.cpp) ---
    // Asks the host for the directory; its dialog opens when the list comes.
    void AskForPhonebook();
    // On the GUI thread: the list arrived, or what became of a request.
    void PhonebookArrived(const PhonebookList& list);
    void PhonebookAnswered(std::uint32_t request, bool done, const std::string& line);
    // False (and the user told) when the host cannot be reached.
    bool SendPhonebookRequest(const std::vector<PipeMessage>& records);

    // --- data pipe (pm_data_pipe.cpp) ---
    void WatchDataPipe();
    // The notifier's: one block from the pipe, shown.
    void ReadData();
    // The rest of the block to the emulation, stopping while the output is
    // held; the notifier is on again once the block is through.
    void ShowBlock();
    bool OutputHeld() const { return pauses_ > 0 || waitingForPaint_ || !Running(); }
    // The window painted (or gave no sign for too long) after the jump limit
    // stopped the block: it goes on.
    void Painted();

    // --- message pipe (pm_messages.cpp) ---
    // Opens the message pipe and watches it; else tries again in a second.
    void WatchMessagePipe();
    void ReadHostMessages();
    void DispatchMessage(const PipeMessage& message);
    // False when no host listens.
    bool SendRecord(const PipeMessage& message);
    bool SendRecords(const std::vector<PipeMessage>& records);
    void ShowLineClosed(const QString& notice);
    // The status bar's online time, drawn again just after each of its
    // seconds turns until the line closes (GUI thread).
    void TickClock();
    // Tells the host the window it is to place its own windows over, once
    // both the window and the pipe are there.
    void TellHostTheWindow();

    std::string windowName_;
    std::string title_;  // the program's own title, shown when the line names none
    std::string profileName_;
    StatusBar** statusBar_;
    StatusBarFactory statusBarFactory_;
    bool contextMenus_;

    DisplayFrame display_;
    winlib::HWND frameHandle_ = 0;
    std::unique_ptr<PMClientWindow> client_;
    CellView* view_ = nullptr;
    int barHeight_ = 0;
    winlib::HWND selectionMenu_ = 0, windowMenu_ = 0;  // loaded when first shown

    std::unique_ptr<QSocketNotifier> dataNotifier_;
    std::unique_ptr<QSocketNotifier> messageNotifier_;
    std::vector<unsigned char> block_;       // the data pipe's bytes, one read at a time
    unsigned blockShown_ = 0, blockEnd_ = 0;  // what of the block went to the emulation, and its end
    unsigned pauses_ = 0;                     // local modes holding the output
    bool waitingForPaint_ = false;            // the jump limit holds the output until a repaint
    QTimer paintWait_;                        // how long a repaint may keep it
    bool cursorHidden_ = false;
    unsigned normalForeground_ = 7, normalBackground_ = 0;
    PMSettings settings_;

    // Selection (buffer cells, moving with the text) and mouse.
    TextSelection selection_;
    bool dragging_ = false;
    MouseReport mouse_;
    unsigned lastMouseRow_ = ~0u, lastMouseColumn_ = ~0u;  // the last cell a move was reported for
    std::vector<Character> savedRows_;  // the live screen during scroll-back
    unsigned historyBack_ = 0;          // the history line on the page's bottom row: 1 = newest
    ScreenSize savedCursor_{0, 0};
    bool followsVisible_ = true;  // the buffer grows and shrinks with the window
    bool windowShown_ = false;
    bool lineClosed_ = false;  // the host's line has gone: the next key ends the window
    OnlineClock online_;        // GUI thread

    ProtocolOfferAssembler protocolOffers_;
    PhonebookListAssembler phonebookLists_;
    PhonebookDialog* phonebookDialog_ = nullptr;  // open (GUI thread)
    bool phonebookWanted_ = false;                       // asked for, its dialog not yet open (GUI thread)
    bool choosingTransfer_ = false;          // a transfer's dialogs are open (GUI thread)
    bool transferRunning_ = false;           // the host runs one (GUI thread)
    bool closing_ = false;            // the window's loop is to end: no more dialogs
    unsigned long nativeWindow_ = 0;  // the frame's X11 window, once shown
    bool windowTold_ = false;         // the host knows it (TM_TERMINAL_WINDOW)
};
