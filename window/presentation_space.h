// Drawing in WM_PAINT: a presentation space over QPainter, in the window's
// bottom-left coordinates. Outside WM_PAINT it is not Valid() and draws
// nothing (ask for a repaint with InvalidateRect instead). Painter() gives
// Qt's own painter, in Qt's top-left coordinates, for code that draws with
// Qt directly.
#pragma once

#include "window/types.h"

#include <QColor>
#include <QPainter>

#include <memory>
#include <string_view>

namespace winlib {

// System colours.
enum class SystemColour { DialogBackground, WindowText, ButtonLight, ButtonDark, Window };
QColor SystemColourOf(SystemColour which);

struct TextSize {
    long cx = 0, cy = 0;
};

// Width and height of the text in the window's current font, at any time.
TextSize QueryTextBox(HWND window, std::string_view text);

class PresentationSpace {
public:
    explicit PresentationSpace(HWND window);
    ~PresentationSpace();
    PresentationSpace(const PresentationSpace&) = delete;
    PresentationSpace& operator=(const PresentationSpace&) = delete;

    bool Valid() const { return painter_ != nullptr; }
    // The part of the window this paint has to cover.
    Rect UpdateRect() const { return update_; }
    Rect WindowRect() const { return {0, 0, width_, height_}; }

    void Fill(const Rect& area, const QColor& colour);
    // A one-pixel line between two points, both ends included.
    void Line(Point from, Point to, const QColor& colour);
    // The bitmap with its bottom-left corner at `at`.
    void DrawBitmap(HBITMAP bitmap, Point at);
    // Text in `area`, placed by DT_* flags, in the window's font and the
    // window's text colour (or `colour`).
    void DrawText(std::string_view text, const Rect& area, unsigned flags);
    void DrawText(std::string_view text, const Rect& area, unsigned flags, const QColor& colour);
    // Width and height of the text in the window's font.
    TextSize TextBox(std::string_view text) const;

    QPainter& Painter() { return *painter_; }

private:
    QRect QtRect(const Rect& area) const;

    std::unique_ptr<QPainter> painter_;
    QWidget* widget_ = nullptr;
    Rect update_;
    long width_ = 0, height_ = 0;
};

}  // namespace winlib
