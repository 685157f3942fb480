#include "tterm/pm/template_dialog.h"

#include <QWidget>

// The handler comes first: the window's first messages reach it while the
// window part is made.
TemplateDialog::TemplateDialog(unsigned long templateId, winlib::HWND owner, QWidget* over)
    : handler_(
          [this](winlib::WinEventHandler&, winlib::MessageStruct& message, char& passOn) -> winlib::MRESULT {
              if (onMessage) return onMessage(message, passOn);
              passOn = winlib::PassOnNext | winlib::PassOnDefault;
              return 0;
          }),
      window_(&handler_, 0, templateId, owner) {
    QWidget* widget = winlib::WindowWidget(Window());
    if (widget == nullptr || over == nullptr) return;
    widget->move(over->geometry().center() - widget->rect().center());
}
