#include "host/record/capture_screen.h"

#include "tterm/emulation/ansibbs_term.h"
#include "tterm/emulation/vt100_term.h"

namespace host {

namespace {

template <class Emulation>
class ScreenOf final : public CaptureScreen, public Emulation {
public:
    explicit ScreenOf(ScreenSize size) : Terminal(size, size, 0), Emulation(0, size, size) {}

    void Feed(std::string_view cells) override {
        this->WriteBlock(reinterpret_cast<const unsigned char*>(cells.data()), static_cast<unsigned>(cells.size()));
    }
    void Resize(unsigned rows, unsigned columns) override {
        ScreenSize size{rows, columns};
        Emulation::Resize(size);
        this->SetVisible(size);
    }
    unsigned Rows() const override { return this->Total().row; }
    unsigned Columns() const override { return this->Total().column; }
    const Character* Line(unsigned row) const override { return this->Row(row); }
    unsigned CursorRow() const override { return this->Cursor().row; }
    void TakeChanges(const std::function<void(unsigned row)>& changed) override { this->TakeDamage(changed); }

    void ScrollUp(unsigned lines) override {
        const unsigned n = std::min(lines, this->Total().row);
        for (unsigned i = 0; i < n; ++i) Leaving(this->Total().row - 1 - i);
        Emulation::ScrollUp(lines);
        if (n > 0 && onScrolled) onScrolled(n);
    }
    void ScrollRegionUp(unsigned lines) override {
        if (!RegionIsWholeScreen()) return Emulation::ScrollRegionUp(lines);
        for (unsigned i = 0; i < lines && i < this->Total().row; ++i) {
            Leaving(this->Total().row - 1);
            Emulation::ScrollRegionUp(1);
            if (onScrolled) onScrolled(1);
        }
    }

private:
    void Leaving(unsigned row) {
        if (onLeaving) onLeaving(row);
    }
    bool RegionIsWholeScreen() const {
        const ScreenSize& top = this->RegionTopLeft();
        const ScreenSize& bottom = this->RegionBottomRight();
        return top.row >= this->Total().row - 1 && bottom.row == 0 && top.column == 0 &&
               bottom.column >= this->Total().column - 1;
    }
};

}  // namespace

std::unique_ptr<CaptureScreen> CaptureScreen::Make(const std::string& terminalType, unsigned rows, unsigned columns) {
    ScreenSize size{rows, columns};
    if (terminalType == "kaltrix-ansibbs") return std::make_unique<ScreenOf<ASNIbbsTerm>>(size);
    return std::make_unique<ScreenOf<VT100Term>>(size);
}

}  // namespace host
