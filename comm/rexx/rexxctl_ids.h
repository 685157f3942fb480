// The numbers the REXX control shares with its resources, its sessions and
// the program that derives from it.
#pragma once

// Pointers: a running script's record, and the second icon.
#define RXC_RUNNING_ICON 12
#define RXC_SECOND_ICON 13

// The container of the control window.
#define RXC_CONTAINER 23

// Pop-up menu 5.
#define RXC_POPUP_MENU 5
#define RXC_VIEW 500
#define RXC_VIEW_DETAILS 501
#define RXC_VIEW_ICON 502
#define RXC_DISPLAY_WINDOW 503
#define RXC_STOP_PROG 504
#define RXC_SELECT 505
#define RXC_SELECT_ALL 506
#define RXC_DESELECT_ALL 507
#define RXC_SHOW_STDOUT 508
#define RXC_SHOW_STDERR 509
#define RXC_RUN_SCRIPT 510

// The input dialog of a script that asks for a line.
#define RXC_INPUT_DIALOG 3
#define RXC_INPUT_TEXT 100
#define RXC_INPUT_FIELD 101
#define RXC_INPUT_OK 1
#define RXC_INPUT_HELP 102

// A session's windows: frame ids and their list box.
#define RXC_ERROR_FRAME 7777
#define RXC_OUTPUT_FRAME 7778
#define RXC_SESSION_LIST 10

// Messages to the control window.
#define UM_RX_SCRIPT_ENDED 0x1001       // posted: mp1 the session
#define UM_RX_MAKE_ERROR_WINDOW 0x1002  // sent by a new session: mp1 the session; returns its ListWin*
#define UM_RX_MAKE_OUTPUT_WINDOW 0x1003
#define UM_RX_OUTPUT_CLOSED 0x1004  // posted: mp1 the session
#define UM_RX_ERROR_CLOSED 0x1005
// The control's own, sent to it from other threads: a started session's
// record (mp1 the session), the next session to shut down (returns it, or
// 0) and the end of its shutdown (mp1 the session).
#define UM_RX_ADD_ENTRY 0x1006
#define UM_RX_NEXT_TO_SHUT_DOWN 0x1007
#define UM_RX_SHUT_DOWN_RETURNED 0x1008
