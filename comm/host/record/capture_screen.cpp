/*
 * Runs a terminal emulation over a screen model with no display, so that lines can be read back as
 * text. Feed drives the emulation, which works on the ScreenOf as its Terminal; the scroll
 * overrides there report rows leaving the top before the base class moves them, and the scroll
 * itself afterwards.
 */
#include "host/record/capture_screen.h"

#include "tterm/emulation/ansibbs_term.h"
#include "tterm/emulation/vt100_term.h"

namespace host {

namespace {

template <class Emulation>
class ScreenOf final : public CaptureScreen, public Terminal {
public:
    // The Terminal base is complete before emulation_ is given the reference to it.
    explicit ScreenOf(ScreenSize size) : Terminal(size, size, 0), emulation_(*this, 0) {}

    void Feed(std::string_view cells) override {
        emulation_.WriteBlock(reinterpret_cast<const unsigned char*>(cells.data()),
                              static_cast<unsigned>(cells.size()));
    }
    void Resize(unsigned rows, unsigned columns) override {
        ScreenSize size{rows, columns};
        Terminal::Resize(size);
        SetVisible(size);
    }
    unsigned Rows() const override { return Total().row; }
    unsigned Columns() const override { return Total().column; }
    const Character* Line(unsigned row) const override { return Row(row); }
    unsigned CursorRow() const override { return Cursor().row; }
    void TakeChanges(const std::function<void(unsigned row)>& changed) override { TakeDamage(changed); }

    void ScrollUp(unsigned lines) override {
        const unsigned n = std::min(lines, Total().row);
        // Rows count from the bottom, so on 24 lines a scroll by 3 reports rows 23, 22, 21: the
        // oldest line first.
        for (unsigned i = 0; i < n; ++i) Leaving(Total().row - 1 - i);
        Terminal::ScrollUp(lines);
        if (n > 0 && onScrolled) onScrolled(n);
    }
    void ScrollRegionUp(unsigned lines) override {
        if (!RegionIsWholeScreen()) return Terminal::ScrollRegionUp(lines);
        // Goes one line at a time, as each step brings the next line into the top row; it stops
        // after as many steps as the screen has rows.
        for (unsigned i = 0; i < lines && i < Total().row; ++i) {
            Leaving(Total().row - 1);
            Terminal::ScrollRegionUp(1);
            if (onScrolled) onScrolled(1);
        }
    }

private:
    void Leaving(unsigned row) {
        if (onLeaving) onLeaving(row);
    }
    Emulation emulation_;
    bool RegionIsWholeScreen() const {
        const ScreenSize& top = RegionTopLeft();
        const ScreenSize& bottom = RegionBottomRight();
        // On 24 lines the whole screen is a region from row 23 down to row 0, without side
        // margins.
        return top.row >= Total().row - 1 && bottom.row == 0 && top.column == 0 &&
               bottom.column >= Total().column - 1;
    }
};

}  // namespace

std::unique_ptr<CaptureScreen> CaptureScreen::Make(const std::string& terminalType, unsigned rows, unsigned columns) {
    ScreenSize size{rows, columns};
    if (terminalType == "kaltrix-ansibbs") return std::make_unique<ScreenOf<ASNIbbsTerm>>(size);
    return std::make_unique<ScreenOf<VT100Term>>(size);
}

}  // namespace host
