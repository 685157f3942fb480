// Files dragged from the desktop onto a window: what DM_DRAGOVER and DM_DROP
// carry (mp1 is a DragInfo*, valid during the message), and how a window
// answers DM_DRAGOVER.
#pragma once

#include "window/types.h"

#include <string>
#include <vector>

class QDropEvent;
class QWidget;

namespace winlib {

struct DragItem {
    // A local file: its folder (ending in '/') and its name; a dragged item
    // that is no local file has `isFile` false and its text in `source`.
    bool isFile = false;
    std::string container;
    std::string source;
    std::string FullPath() const { return container + source; }
};

// Drag operations.
enum : unsigned short {
    DO_COPY = 0x0010,
    DO_MOVE = 0x0020,
    DO_LINK = 0x0018,
    DO_DEFAULT = 0xBFFE,
    DO_UNKNOWN = 0xBFFF
};

struct DragInfo {
    Point pointer;  // in the window
    unsigned short operation = DO_DEFAULT;
    std::vector<DragItem> items;
};

// Answers to DM_DRAGOVER.
enum DropIndicator : unsigned short { DOR_NODROP = 0, DOR_DROP = 1, DOR_NODROPOP = 2, DOR_NEVERDROP = 3 };

// What a Qt drop event carries, for a framework widget; the pointer in the
// widget's bottom-left coordinates.
DragInfo DragInfoOf(const QDropEvent* event, const QWidget* widget);

constexpr MRESULT DragAnswer(DropIndicator indicator, unsigned short operation) {
    return static_cast<MRESULT>(indicator | (static_cast<unsigned long>(operation) << 16));
}

}  // namespace winlib
