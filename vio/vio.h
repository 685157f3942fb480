// The text-mode screen, keyboard and mouse of a terminal program, drawn on and
// read from the user's terminal (standard input and output).
//
// Maps: VIO cell writes, reads, scrolls, cursor position and shape onto a
// shadow screen that a flusher thread draws with xterm/ECMA-48 sequences
// (16 PC colours, code page 437 shown as Unicode), at most every few
// milliseconds, so callers never wait for the terminal; KBD character input
// onto keys decoded from the terminal's byte sequences (KBDKEYINFO, scan codes
// in charset/scan_codes.h); MOU event reads onto xterm SGR mouse reports
// (button 1 = left, button 2 = right). Every call is made on one thread, the
// program's: its event loop (below) serves the keyboard, the mouse, the
// frames and the program's own descriptors there, so nothing is locked.
//
// Cannot: tell left from right Shift (always left), see Shift/Ctrl/Alt with
// keys the terminal reports without them, or see Scroll Lock and Ctrl+Break.
// A configurable key stands in for Scroll Lock (KALTRIX_SCROLL_LOCK_KEY,
// default "F12"); another ends the terminal (KALTRIX_QUIT_KEY, default
// "C-] q": Ctrl+] then q); the break signal is SIGINT sent to the process.
// Key names: F1-F12, a printable character, C-x for Ctrl+x, with optional
// S- (Shift), C- (Ctrl), M- (Alt) in front of a function key; one or two of
// them separated by a blank. The user's terminal modes are restored at exit
// and after a crash signal. Without a terminal on standard output nothing is
// drawn (the shadow screen still holds every cell); without one on standard
// input no key arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct VIOCELL {
    char character;           // code page 437
    unsigned char attribute;  // PC colour attribute: foreground 0-3, background 4-6, blink 7
};
static_assert(sizeof(VIOCELL) == 2);

struct VIOCURSORINFO {
    short yStart;  // negative: percent of the cell height
    short cEnd;
    unsigned short cx;
    unsigned short attr;  // 0xFFFF (-1) hides the cursor
};

struct KBDKEYINFO {
    unsigned char chChar;
    unsigned char chScan;
    unsigned char fbStatus;  // KBD_STATUS_* (charset/scan_codes.h); 0 = no key
    unsigned char bNlsShift;
    unsigned short fsState;  // KBD_SHIFT_*, KBD_CTRL, KBD_ALT, KBD_SCROLL_LOCK
    std::uint32_t time;      // milliseconds
};
using _KBDKEYINFO = KBDKEYINFO;

struct KBDINFO {
    unsigned short cb;
    unsigned short fsMask;  // KEYBOARD_BINARY_MODE: keys like Ctrl+C arrive as keys
    unsigned short chTurnAround;
    unsigned short fsInterim;
    unsigned short fsState;
};
inline constexpr unsigned short KEYBOARD_BINARY_MODE = 0x0004;

// Mouse event bits.
inline constexpr unsigned short MOUSE_MOTION = 0x01;
inline constexpr unsigned short MOUSE_MOTION_WITH_BN1_DOWN = 0x02;
inline constexpr unsigned short MOUSE_BN1_DOWN = 0x04;
inline constexpr unsigned short MOUSE_MOTION_WITH_BN2_DOWN = 0x08;
inline constexpr unsigned short MOUSE_BN2_DOWN = 0x10;

struct MOUEVENTINFO {
    unsigned short fs;   // MOUSE_* bits; 0 with a time stamp = every button released
    std::uint32_t time;  // milliseconds, 0 = no event
    unsigned short row;
    unsigned short col;
};

// Time-outs of KbdCharIn and MouReadEventQue in milliseconds.
inline constexpr unsigned long VIO_NOWAIT = 0;
inline constexpr unsigned long VIO_WAIT = 0xFFFFFFFFUL;

// Screen. Positions outside the screen are not drawn (return 1); counts are
// cells. Scroll rectangles are inclusive and clipped to the screen.
unsigned VioWrtCellStr(const VIOCELL* cells, unsigned count, unsigned row, unsigned column);
unsigned VioWrtNCell(const VIOCELL& cell, unsigned count, unsigned row, unsigned column);
unsigned VioReadCellStr(VIOCELL* cells, unsigned count, unsigned row, unsigned column);
unsigned VioScrollUp(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                     const VIOCELL& fill);
unsigned VioScrollDn(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                     const VIOCELL& fill);
unsigned VioSetCurPos(unsigned row, unsigned column);
unsigned VioGetCurPos(unsigned* row, unsigned* column);
unsigned VioSetCurType(const VIOCURSORINFO& info);
unsigned VioGetCurType(VIOCURSORINFO* info);
// Screen size in cells: the user's terminal, 25 x 80 without one.
void VioGetSize(unsigned* rows, unsigned* columns);
// The size of the program's screen, which may be larger or smaller than the
// user's terminal: the cells held become that many (never fewer than 25 x 80
// or than the terminal shows), those outside are dropped, and all is drawn again.
unsigned VioSetScreenSize(unsigned rows, unsigned columns);
// A user's terminal smaller than the screen shows the part around the
// cursor; this moves that part by rows (down) and columns (right). Returns 1
// when it is already at that edge.
unsigned VioMoveView(int rows, int columns);
// Shows a hint on the bottom line until the first key, the first change of
// that line, or a few seconds pass; the cells below it are not changed.
void VioShowHint(const char* text);
// Shows a notice where a hint goes, until the first key.
void VioShowNotice(const char* text);
// A status line on the user's terminal's bottom row, below the screen's view,
// which has one row less while it is there (VioGetSize says so); hints and
// bottom-line overlays go over it. Null takes it away.
void VioSetStatusLine(const char* text);

// Overlays: rectangles of cells drawn over the screen on the user's terminal,
// above the hint, without changing the screen's cells, so whatever the
// program writes meanwhile shows where an overlay leaves it uncovered and
// all of it once the overlay goes. Each layer holds one overlay; a higher
// layer covers a lower one. An overlay is placed on the user's terminal, not
// on the screen, so it stays in sight as the view moves or the terminal
// resizes; a part that does not fit is not drawn.
enum class VioPlace : unsigned char {
    Centre,      // centred on the user's terminal
    BottomLine,  // at the bottom, its last row on the bottom line, each row
                 // across the terminal's width (the rest of a row blank in the
                 // attribute of its last cell)
};
struct VIOOVERLAY {
    std::vector<VIOCELL> cells;  // rows x columns, row by row
    unsigned rows = 0, columns = 0;
    VioPlace place = VioPlace::Centre;
    // The cursor goes to this cell of the topmost overlay that has one;
    // without one, a cursor under an overlay is hidden.
    bool hasCursor = false;
    unsigned cursorRow = 0, cursorColumn = 0;
};
inline constexpr unsigned VIO_OVERLAY_LAYERS = 3;
// A layer out of range shows nothing.
void VioShowOverlay(unsigned layer, const VIOOVERLAY& overlay);
void VioHideOverlay(unsigned layer);
// Sounds the terminal's bell with the next frame.
void VioBeep();
// Draws everything that is pending now (the flusher does this on its own).
void VioFlush();
// Gives the user's terminal back now, as the program's end would, so that
// what the program prints next shows on the normal screen; no vio call may
// follow.
void VioEnd();

// Keyboard. KbdCharIn returns 0 and fbStatus 0 when no key came in time.
unsigned KbdCharIn(KBDKEYINFO* key, unsigned long timeoutMs);
// Takes the pasted characters (KBD_STATUS_PASTED) that come next, up to
// size, without waiting; returns how many it took.
unsigned KbdReadPasted(char* text, unsigned size);
unsigned KbdGetStatus(KBDINFO* info);
unsigned KbdSetStatus(const KBDINFO* info);
// The quit key calls this once (from the input thread).
void KbdSetQuitHandler(void (*handler)());
// Command keys: the quit key's first key (when it is two keys long, "C-]"
// otherwise) followed by one of these letters arrives as one key with
// KBD_STATUS_COMMAND and the letter as its character. Set before the first
// key is read.
void KbdSetCommandKeys(const char* letters);
// The configured keys, spelled as in the settings, for the start-up hint.
const char* KbdQuitKeyName();
const char* KbdCommandPrefixName();
const char* KbdScrollLockKeyName();

// The event loop. KbdCharIn, MouReadEventQue and VioWaitEvents wait in one
// poll for the user's terminal, the descriptors given to VioWatch and the
// frame timer (a frame at most every 4 ms while the screen changes). Each
// returns once what it waits for has come, its time is up, or a watch's
// handler (or the mouse handler, or a signal) has run, since that may have
// changed what its caller waits for: callers wait again in a loop. A
// handler may wait in the loop itself (a dialog); its own descriptor is not
// polled meanwhile, nor one paused with VioPauseWatch.
void VioWatch(int fd, std::function<void()> onReadable);
void VioUnwatch(int fd);
void VioPauseWatch(int fd, bool paused);
void VioWaitEvents(unsigned long timeoutMs);
// A handler the loop calls on its own timer (no other wake-up), first
// after firstMs milliseconds and then every periodMs; a period of 0 or an
// empty handler stops it. One timer per program.
void VioSetTimer(unsigned long periodMs, std::function<void()> handler, unsigned long firstMs);

// Mouse. MouOpen turns on the terminal's mouse reports.
unsigned MouOpen(unsigned short* handle);
unsigned MouClose(unsigned short handle);
unsigned MouSetEventMask(unsigned short handle, unsigned short mask);
unsigned MouDrawPtr(unsigned short handle);
unsigned MouReadEventQue(unsigned short handle, MOUEVENTINFO* event, unsigned long timeoutMs);
// Called from the loop while a mouse event waits (and the handler is not
// already running); it takes the events with MouReadEventQue.
void MouSetEventHandler(std::function<void()> handler);
