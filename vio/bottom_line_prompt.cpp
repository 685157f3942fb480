/*
 * Runs a line editor on the bottom line and blocks until the user enters or cancels. Each pass
 * draws the editor's state on a new canvas, shows it as an overlay, then gives the editor one key;
 * only the editor carries the text from pass to pass.
 */
#include "vio/bottom_line_prompt.h"

#include "charset/scan_codes.h"
#include "vio/cell_canvas.h"
#include "vio/line_editor.h"

KBDKEYINFO NextKeyPress() {
    // The zeroed record has no status, which makes the first test enter the loop.
    KBDKEYINFO key{};
    while (key.fbStatus == 0 || (key.fbStatus & KBD_STATUS_SHIFT_REPORT)) KbdCharIn(&key, VIO_WAIT);
    return key;
}

std::optional<std::string> AskOnBottomLine(const BottomLinePrompt& prompt) {
    LineEditor editor(prompt.initial);
    for (;;) {
        unsigned rows = 0, columns = 0;
        // Asked again for every key, so a changed screen size counts from the next drawing on.
        VioGetSize(&rows, &columns);
        CellCanvas canvas(prompt.info.empty() ? 1 : 2, columns, prompt.attribute);
        if (!prompt.info.empty()) {
            canvas.Repeat(0, 0, columns, ' ', prompt.infoAttribute);
            canvas.Text(0, 1, prompt.info, prompt.infoAttribute, columns > 2 ? columns - 2 : 0);
        }
        const unsigned last = canvas.Rows() - 1;
        // The label gets at most half the row, so a long one can't crowd out the field. With 80
        // columns and a label of 10, the field is 80 - 10 - 1 = 69 cells wide.
        const unsigned field = canvas.Text(last, 0, prompt.label, prompt.attribute, columns / 2);
        const unsigned cursor =
            editor.Draw(canvas, last, field, columns > field + 1 ? columns - field - 1 : 0, prompt.attribute);
        VioShowOverlay(prompt.layer, canvas.OverlayWithCursor(VioPlace::BottomLine, last, cursor));
        switch (editor.Key(NextKeyPress())) {
            case LineEditor::Outcome::Entered:
                VioHideOverlay(prompt.layer);
                return editor.Text();
            case LineEditor::Outcome::Cancelled:
                VioHideOverlay(prompt.layer);
                return std::nullopt;
            default:
                break;
        }
    }
}
