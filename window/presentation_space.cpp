/*
 * Draws for a window during one paint, turning coordinates that grow upwards from the bottom left
 * into Qt's, which grow downwards from the top left. The constructor makes a painter when the
 * window's widget has a current paint event; otherwise the drawing methods do nothing. Each flip
 * uses the height read at construction. Measuring text needs no paint, just the widget's font.
 */
#include "window/presentation_space.h"

#include "window/bitmaps.h"
#include "window/class_widget.h"
#include "window/dispatcher.h"
#include "window/styles.h"
#include "window/window_table.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPalette>

namespace winlib {

QColor SystemColourOf(SystemColour which) {
    QPalette palette = QApplication::palette();
    switch (which) {
        case SystemColour::DialogBackground:
            return palette.color(QPalette::Window);
        case SystemColour::WindowText:
            return palette.color(QPalette::WindowText);
        case SystemColour::ButtonLight:
            return palette.color(QPalette::Light);
        case SystemColour::ButtonDark:
            return palette.color(QPalette::Dark);
        case SystemColour::Window:
            return palette.color(QPalette::Base);
    }
    return Qt::gray;
}

PresentationSpace::PresentationSpace(HWND window) {
    auto* widget = dynamic_cast<ClassWidget*>(WidgetOf(window));
    // Qt lets a widget be painted only during its paint event, so without one the painter stays
    // null and Valid() is false.
    if (widget == nullptr || widget->CurrentPaint() == nullptr) return;
    widget_ = widget;
    width_ = widget->width();
    height_ = widget->height();
    QRect area = widget->CurrentPaint()->rect();
    // In a window 100 high, a Qt area with top 10 and height 20 gets bottom 70 and top 90. Right
    // and top are exclusive edges.
    update_ = {area.left(), height_ - area.top() - area.height(), area.left() + area.width(),
               height_ - area.top()};
    painter_ = std::make_unique<QPainter>(widget);
}

// Destroying the painter ends the painting, so the object must be gone before the paint event
// returns.
PresentationSpace::~PresentationSpace() = default;

QRect PresentationSpace::QtRect(const Rect& area) const {
    return QRect(static_cast<int>(area.left), static_cast<int>(height_ - area.top),
                 static_cast<int>(area.Width()), static_cast<int>(area.Height()));
}

void PresentationSpace::Fill(const Rect& area, const QColor& colour) {
    if (painter_) painter_->fillRect(QtRect(area), colour);
}

void PresentationSpace::Line(Point from, Point to, const QColor& colour) {
    if (!painter_) return;
    painter_->setPen(colour);
    // A point names a pixel, not an edge, hence the 1: at height 100, y 0 is Qt's row 99 and y 99
    // is row 0.
    painter_->drawLine(QPoint(static_cast<int>(from.x), static_cast<int>(height_ - 1 - from.y)),
                       QPoint(static_cast<int>(to.x), static_cast<int>(height_ - 1 - to.y)));
}

void PresentationSpace::DrawBitmap(HBITMAP bitmap, Point at) {
    const QPixmap* pixmap = BitmapPixmap(bitmap);
    if (!painter_ || pixmap == nullptr) return;
    // Qt wants the top edge: at height 100, a bitmap 30 high placed at y 10 starts at row 60.
    painter_->drawPixmap(static_cast<int>(at.x), static_cast<int>(height_ - at.y - pixmap->height()),
                         *pixmap);
}

void PresentationSpace::DrawText(std::string_view text, const Rect& area, unsigned flags) {
    DrawText(text, area, flags,
             widget_ != nullptr ? widget_->palette().color(QPalette::WindowText) : Qt::black);
}

void PresentationSpace::DrawText(std::string_view text, const Rect& area, unsigned flags,
                                 const QColor& colour) {
    if (!painter_) return;
    int alignment = (flags & DT_CENTER)  ? Qt::AlignHCenter
                    : (flags & DT_RIGHT) ? Qt::AlignRight
                                         : Qt::AlignLeft;
    alignment |= (flags & DT_VCENTER)  ? Qt::AlignVCenter
                 : (flags & DT_BOTTOM) ? Qt::AlignBottom
                                       : Qt::AlignTop;
    painter_->setPen(colour);
    // widget_ is set whenever painter_ is, so it needs no test of its own.
    painter_->setFont(widget_->font());
    painter_->drawText(QtRect(area), alignment,
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

TextSize PresentationSpace::TextBox(std::string_view text) const {
    return widget_ != nullptr ? QueryTextBox(HandleOf(widget_), text) : TextSize{};
}

TextSize QueryTextBox(HWND window, std::string_view text) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return TextSize{};
        QFontMetrics metrics(widget->font());
        QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        // The height is the font's line height whatever the text holds, even when it is empty.
        return TextSize{metrics.horizontalAdvance(string), metrics.height()};
    });
}

}  // namespace winlib
