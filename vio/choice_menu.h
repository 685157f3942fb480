// A menu of names in a frame, one of them selected: Up and Down move the
// selection, Home and End go to the first and the last, PgUp and PgDn a
// page; Enter takes the selected one, Esc backs out. A list longer than the
// rows it may use scrolls with the selection.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vio/cell_canvas.h"
#include "vio/vio.h"

class ChoiceMenu {
public:
    enum class Outcome { Choosing, Chosen, Cancelled };

    // `selected` out of range selects the first.
    ChoiceMenu(std::vector<std::string> names, std::size_t selected);

    Outcome Key(const KBDKEYINFO& key);
    std::size_t Selected() const { return selected_; }
    const std::string& SelectedName() const { return names_[selected_]; }

    // The framed menu in at most `maxRows` rows (the frame included), the
    // selection in `selectedAttribute`.
    CellCanvas Draw(const std::string& title, const std::string& footer, unsigned maxRows,
                    unsigned char attribute, unsigned char selectedAttribute);

private:
    void Select(std::size_t index);

    std::vector<std::string> names_;
    std::size_t selected_ = 0;
    std::size_t top_ = 0;       // the first name shown
    std::size_t pageRows_ = 1;  // names shown at the last drawing
};
