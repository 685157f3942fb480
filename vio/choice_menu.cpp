/*
 * Keeps a selection and a scroll position over a list of names. Key() moves the selection or
 * reports an outcome, and Draw() scrolls to the selection and renders the visible names. Draw()
 * also records the page size that Key() uses for PgUp and PgDn, so the menu should be drawn
 * between keys; before the first drawing a page is one name.
 */
#include "vio/choice_menu.h"

#include <algorithm>

#include "charset/cp437.h"
#include "charset/scan_codes.h"

namespace {

constexpr unsigned char kEnter = 0x0D, kEsc = 0x1B;
constexpr unsigned kLeastRows = 3;  // the frame and one name

unsigned Width(const std::string& text) { return static_cast<unsigned>(cp437::DecodeUtf8(text).size()); }

}  // namespace

// The bound is tested on names_, which is declared first and already filled; the parameter has
// been moved from by then.
ChoiceMenu::ChoiceMenu(std::vector<std::string> names, std::size_t selected)
    : names_(std::move(names)), selected_(selected < names_.size() ? selected : 0) {}

void ChoiceMenu::Select(std::size_t index) {
    if (names_.empty()) return;
    selected_ = std::min(index, names_.size() - 1);
}

ChoiceMenu::Outcome ChoiceMenu::Key(const KBDKEYINFO& key) {
    if (!(key.fbStatus & KBD_STATUS_EXTENDED)) {
        // Enter does nothing on an empty list, so Chosen always comes with a name to read.
        if (key.chChar == kEnter && !names_.empty()) return Outcome::Chosen;
        if (key.chChar == kEsc) return Outcome::Cancelled;
        return Outcome::Choosing;
    }
    switch (key.chScan) {
        case scan::Up:
            if (selected_ > 0) Select(selected_ - 1);
            break;
        case scan::Down:
            Select(selected_ + 1);
            break;
        case scan::Home:
            Select(0);
            break;
        case scan::End:
            // One past the last name; Select() brings it back to the last.
            Select(names_.size());
            break;
        case scan::PgUp:
            // Compared first because the unsigned difference would wrap: Select() would then clamp
            // it to the last name, not the first.
            Select(selected_ > pageRows_ ? selected_ - pageRows_ : 0);
            break;
        case scan::PgDn:
            Select(selected_ + pageRows_);
            break;
        default:
            break;
    }
    return Outcome::Choosing;
}

CellCanvas ChoiceMenu::Draw(const std::string& title, const std::string& footer, unsigned maxRows,
                            unsigned char attribute, unsigned char selectedAttribute) {
    // Six cells for two corners, two rule cells and two blanks; a name needs four, a border and a
    // blank on each side.
    unsigned width = std::max(Width(title), Width(footer)) + 6;
    for (const std::string& name : names_) width = std::max(width, Width(name) + 4);
    // A maxRows of 10 leaves 8 names; anything under 3 counts as 3, so the subtraction can't wrap.
    unsigned rows =
        static_cast<unsigned>(std::min<std::size_t>(names_.size(), std::max(maxRows, kLeastRows) - 2));
    pageRows_ = std::max(rows, 1u);
    if (selected_ < top_) top_ = selected_;
    // Scrolls just far enough: with 5 rows and name 7 selected, top_ becomes 3 and names 3 to 7
    // show.
    if (selected_ >= top_ + pageRows_) top_ = selected_ + 1 - pageRows_;

    CellCanvas canvas(rows + 2, width, attribute);
    canvas.Frame(title, footer, attribute);
    for (unsigned r = 0; r < rows; ++r) {
        std::size_t index = top_ + r;
        unsigned char a = index == selected_ ? selectedAttribute : attribute;
        canvas.Repeat(r + 1, 1, width - 2, ' ', a);
        canvas.Text(r + 1, 2, names_[index], a, width - 4);
    }
    return canvas;
}
