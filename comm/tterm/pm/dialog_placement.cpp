/*
 * Subtracts the dialog's own middle from the other widget's centre to find its new corner.
 */
#include "tterm/pm/dialog_placement.h"

#include <QWidget>

#include "window/window.h"

void CentreOver(winlib::HWND dialog, QWidget* over) {
    QWidget* widget = winlib::WindowWidget(dialog);
    if (widget == nullptr || over == nullptr) return;
    widget->move(over->geometry().center() - widget->rect().center());
}
