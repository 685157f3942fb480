// PMTerm's "Line" menu: the line's controls (a break, DTR and RTS, the modem
// lines, the speed and framing) go to the host as TM_LINE_CONTROL, which
// carries them out on a serial line and answers with TM_LINE_STATE; that
// answer, and every later change the host tells (the modem's inputs, a
// device that went and came back), stays on the status bar's text line.
#include <QMessageBox>
#include <QMetaObject>
#include <algorithm>

#include "shared/term_messages.h"
#include "tterm/pm/pm_term.h"
#include "tterm/pm/serial_settings_dialog.h"
#include "tterm/pm/status_bar.h"

void PMTerm::LineControl(std::uint32_t control, const std::string& text) {
    const std::size_t length = std::min(text.size(), PipeMessage::DataSize - 1);
    if (!SendRecord(PipeMessage::Long(TM_LINE_CONTROL, control, 0, text.data(), length)))
        QMessageBox::information(
            FrameWindow(), QString::fromStdString(windowName_),
            QStringLiteral("The line is kaltrix's, and this window has no connection to it."));
}

void PMTerm::ChangeSerialSettings() {
    if (std::optional<std::string> typed = AskSerialSettings(frameHandle_, FrameWindow()); typed && !closing_)
        LineControl(LINE_SET_SERIAL, *typed);
}

void PMTerm::ShowStatusText(const std::string& text) {
    QMetaObject::invokeMethod(
        view_,
        [this, text] {
            if (*statusBar_ != nullptr) (*statusBar_)->ShowText(text.c_str());
        },
        Qt::QueuedConnection);
}
