// The terminal window's screen: paints a DisplayFrame as a grid of cells in
// a fixed-pitch font with the sixteen PC colours and the code page 437
// glyphs, each glyph at its cell's origin so that the text keeps to the grid
// at every size, blinks blinking cells and the cursor, shows the selection
// and the place in the history while paging through it, and
// hands keys, mouse actions and size changes to its owner. It knows nothing
// of terminals: everything it shows comes from the frame.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "tterm/pm/display_frame.h"

class CellView : public QWidget {
public:
    CellView(DisplayFrame& frame, QWidget* parent = nullptr);

    void SetTextFont(const QFont& font);
    const QFont& TextFont() const { return font_; }
    QSize CellSize() const { return cell_; }
    // The window size that shows rows x columns cells.
    QSize SizeFor(unsigned rows, unsigned columns) const;
    // The cell under a point of the view, kept inside the view.
    void CellAt(const QPoint& point, unsigned& row, unsigned& column) const;
    // How the two normal colours show: the PC colour numbers of the
    // emulation's normal foreground and background and the colours the user
    // chose for them.
    void SetNormalColours(unsigned foreground, unsigned background, QColor shownForeground,
                          QColor shownBackground);
    // The cursor as a block over its cell, or as a bar at the cell's foot.
    void SetBlockCursor(bool block);
    // A line shown over the bottom row (empty: none).
    void SetNotice(const QString& notice);
    // Paints the frame now, into an image, as the window would (for tests and
    // screenshots): in device pixels of the ratio, the window's own when 0.
    QImage Render(qreal ratio = 0);

    // What the owner does with input; unset ones are ignored.
    std::function<void(QKeyEvent*)> onKey;
    std::function<void(QMouseEvent*)> onMouse;
    std::function<void(QWheelEvent*)> onWheel;
    std::function<void(QContextMenuEvent*)> onContextMenu;
    std::function<void(unsigned rows, unsigned columns)> onGridChanged;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key for the line

private:
    void PaintFrame(QPainter& painter, const QRect& area);
    void PaintRow(QPainter& painter, unsigned row);
    void PaintCursor(QPainter& painter);
    void PaintNotice(QPainter& painter);
    void PaintScrollPosition(QPainter& painter);
    bool Selected(unsigned row, unsigned column) const;
    QColor Foreground(unsigned index) const;
    QColor Background(unsigned index) const;
    void Blink();

    DisplayFrame& frame_;
    FrameCells shown_;
    QFont font_;
    QRawFont rawFont_;
    quint32 glyphIndex_[256] = {};  // the font's glyph for each code page 437 character; 0: none
    QSize cell_{8, 16};
    int ascent_ = 12;
    unsigned normalForeground_ = 7, normalBackground_ = 0;
    QColor shownForeground_, shownBackground_;
    QString notice_;
    bool blockCursor_ = false;
    QTimer blinkTimer_;
    bool blinkOn_ = true;
    unsigned gridRows_ = 0, gridColumns_ = 0;
};
