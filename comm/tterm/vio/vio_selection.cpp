// VIOTerm's selection highlight and the mouse handler that selects with
// button 1 and copies when button 2 is pressed during the drag.
#include "tterm/vio/vio_term.h"

namespace {

constexpr unsigned long kMousePollMs = 100;
constexpr unsigned short kButton1 = MOUSE_BN1_DOWN | MOUSE_MOTION_WITH_BN1_DOWN;
constexpr unsigned short kButton2 = MOUSE_BN2_DOWN | MOUSE_MOTION_WITH_BN2_DOWN;

// The end the highlight was last drawn to, for every selection of the process.
ScreenSize lastDrawnEnd{0, 0};

// Reading order: a higher row comes first; on one row the smaller column.
bool Before(const ScreenSize& a, const ScreenSize& b) {
    return a.row > b.row || (a.row == b.row && a.column < b.column);
}

bool InSelection(unsigned row, unsigned column, ScreenSize a, ScreenSize b) {
    if (Before(b, a)) std::swap(a, b);
    ScreenSize p{row, column};
    return !Before(p, a) && !Before(b, p);
}

// A highlighted cell shows its colours complemented; its blink bit stays as
// it was, so a selection over plain text does not blink. Applied twice it
// gives the cell back.
unsigned char Highlighted(unsigned char attribute) { return static_cast<unsigned char>(attribute ^ 0x7F); }

}  // namespace

void VIOTerm::SelectText(Character**, char first) {
    if (first) {
        Character cell = Row(selectEnd.row)[selectEnd.column];
        cell.attribute = Highlighted(cell.attribute);
        WriteCharAt(cell, selectEnd);
    } else {
        for (unsigned r = 0; r < Total().row; ++r) {
            Character* cells = Row(r);
            bool changed = false;
            for (unsigned c = 0; c < Total().column; ++c) {
                if (InSelection(r, c, selectAnchor, lastDrawnEnd) !=
                    InSelection(r, c, selectAnchor, selectEnd)) {
                    cells[c].attribute = Highlighted(cells[c].attribute);
                    changed = true;
                }
            }
            if (changed) UpdateLine(r);
        }
    }
    lastDrawnEnd = selectEnd;
}

bool VIOTerm::NextMouseEvent(MOUEVENTINFO& event) {
    for (;;) {
        MouReadEventQue(mouseHandle, &event, kMousePollMs);
        if (event.time != 0) return true;
        if (!Running()) return false;
    }
}

void VIOTerm::ProcessMouse() {
    MOUEVENTINFO event{};
    if (MouReadEventQue(mouseHandle, &event, VIO_NOWAIT) != 0 || event.time == 0) return;
    if (event.fs == MOUSE_MOTION || event.row >= Visible().row ||
        event.col + ColumnOffset() >= Total().column)
        return;
    if (!(event.fs & kButton1)) return;
    auto toBuffer = [this](const MOUEVENTINFO& e) {
        return ScreenSize{Visible().row - 1 - e.row + RowOffset(), e.col + ColumnOffset()};
    };
    PauseOutput();
    selectAnchor = selectEnd = toBuffer(event);
    if (Character** saved = SaveScreen()) {
        SelectText(saved, 1);
        bool live = true;
        while ((event.fs & kButton1) && !(event.fs & kButton2)) {
            if (event.row < Visible().row && event.col + ColumnOffset() < Total().column) {
                selectEnd = toBuffer(event);
                SelectText(saved, 0);
            }
            if (!(live = NextMouseEvent(event))) break;
        }
        if ((event.fs & MOUSE_BN1_DOWN) && (event.fs & MOUSE_BN2_DOWN)) {
            CopySelectToBuff();
            // The buttons still held are no new selection.
            while (live && (event.fs & (kButton1 | kButton2))) live = NextMouseEvent(event);
        }
        RestoreScreen(saved);
        UpdateScreen();
    }
    ResumeOutput();
}
