// The screen the text formats read their lines from: the session's own
// emulation (VT100 or ANSI-BBS, as the terminal runs it) over a model with
// no front end, fed the cells the terminal was shown. A line that leaves the
// top of the whole screen (a scroll, a line feed on the bottom line) is
// handed to onLeaving just before it goes; lines scrolled out of a smaller
// region are gone as on the terminal.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct Character;

namespace host {

class CaptureScreen {
public:
    virtual ~CaptureScreen() = default;
    // "kaltrix-ansibbs" gives the ANSI-BBS emulation, anything else the VT100's.
    static std::unique_ptr<CaptureScreen> Make(const std::string& terminalType, unsigned rows, unsigned columns);

    virtual void Feed(std::string_view cells) = 0;
    virtual void Resize(unsigned rows, unsigned columns) = 0;
    virtual unsigned Rows() const = 0;
    virtual unsigned Columns() const = 0;
    // Row 0 is the bottom line, Rows() - 1 the top.
    virtual const Character* Line(unsigned row) const = 0;
    virtual unsigned CursorRow() const = 0;
    // Calls changed(row) for each row changed since the last call.
    virtual void TakeChanges(const std::function<void(unsigned row)>& changed) = 0;

    // The top row, about to leave the screen.
    std::function<void(unsigned row)> onLeaving;
    // After the whole screen has scrolled up by `lines`.
    std::function<void(unsigned lines)> onScrolled;
};

}  // namespace host
