// Dialog windows from a module's DIALOG templates, modeless or modal.
//
// Template (coordinates in dialog units from the bottom-left corner: a
// quarter of the dialog font's average character width across, an eighth of
// its height up):
//
//   DIALOG id "Title", x, y, cx, cy [, style] [, "8.Helv"]
//   {
//       CONTROL "text", id, x, y, cx, cy, class, style [, "font"]
//   }
//
// The class is WC_BUTTON, WC_STATIC, WC_ENTRYFIELD, WC_LISTBOX, WC_SLIDER,
// WC_CONTAINER, "#n" or a registered class name; styles are numbers or
// names joined by '|'. The dialog font defaults to "8.Helv".
#pragma once

#include "window/types.h"

namespace winlib {

// Builds the dialog (hidden unless its style has WS_VISIBLE), then sends
// WM_INITDLG (first control that takes the focus, createParams) to
// `procedure`. 0 when the template is missing or damaged or a control's
// class is unknown.
HWND LoadDialog(HWND parent, HWND owner, WindowProc procedure, unsigned long module, unsigned long id,
                void* createParams);
// Shows the dialog and runs its modal loop until DismissDialog; returns the
// result given there (DID_CANCEL when the dialog went away otherwise).
unsigned long ProcessDialog(HWND dialog);
bool DismissDialog(HWND dialog, unsigned long result);
// LoadDialog, ProcessDialog and DestroyWindow in one; MBID_ERROR-like
// 0xFFFF when the dialog cannot be built.
unsigned long DialogBox(HWND parent, HWND owner, WindowProc procedure, unsigned long module, unsigned long id,
                        void* createParams);
// The default processing of dialogs: a command or WM_CLOSE dismisses
// (with the command's id, or DID_CANCEL).
MRESULT DefDialogProc(HWND dialog, unsigned long msg, MPARAM mp1, MPARAM mp2);

}  // namespace winlib
