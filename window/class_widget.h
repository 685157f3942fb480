// Inside the framework: the widget of a window of a registered class. It
// turns Qt's events into the window's messages (paint, size, focus, mouse,
// keys, context menu, drag and drop, close) and keeps children placed from
// the bottom-left corner when its height changes.
#pragma once

#include "window/types.h"

#include <QWidget>

class QPaintEvent;

namespace winlib {

class ClassWidget : public QWidget {
public:
    ClassWidget(HWND handle, QWidget* parent);

    HWND Handle() const { return handle_; }
    // The paint event being delivered, or null outside WM_PAINT.
    const QPaintEvent* CurrentPaint() const { return paint_; }
    // Sends WM_SIZE when the size differs from the one last reported.
    void NotifySize();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    MRESULT Send(unsigned long msg, MPARAM mp1 = 0, MPARAM mp2 = 0);

private:
    MPARAM PointParam(const QPointF& position) const;
    void MouseMessage(QMouseEvent* event, int clicks);
    void KeyMessage(QKeyEvent* event, bool up);
    void DragMessage(QDropEvent* event, unsigned long msg);

    HWND handle_;
    const QPaintEvent* paint_ = nullptr;
    QSize lastSize_{0, 0};
};

}  // namespace winlib
