// PMTerm's "Capture to file...": the host says whether a capture runs; one
// that runs is stopped, else the user names the file in a file dialog that
// offers the host's default (kaltrix-YYYYMMDD-HHMMSS.log in the directory
// for logs), and the host starts it. Its news goes to the status bar, and the
// menu item is checked while a capture runs.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>

#include "tterm/pm/pm_commands.h"
#include "tterm/pm/pm_term.h"
#include "tterm/pm/status_bar.h"
#include "window/window.h"

void PMTerm::AskForCapture() {
    if (!SendRecord(PipeMessage::Short(TM_QUERY_CAPTURE)))
        QMessageBox::information(FrameWindow(), QString::fromStdString(windowName_),
                                 QStringLiteral("Captures go through kaltrix, and this window has no "
                                                "connection to it."));
}

void PMTerm::ChooseCapture(bool running, const std::string& file) {
    if (closing_) return;
    if (running) {
        SendRecord(PipeMessage::Long(TM_CAPTURE, 0, 0, "", 0));
        return;
    }
    // The host adds to a text file that is there and refuses a cast that is: it asks nothing here.
    const QString chosen = QFileDialog::getSaveFileName(
        FrameWindow(), QStringLiteral("Capture the session into"), QFile::decodeName(QByteArray::fromStdString(file)),
        QString(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty() || closing_) return;
    const std::string name = QFile::encodeName(chosen).toStdString();
    if (name.size() >= PipeMessage::DataSize) {
        QMessageBox::warning(FrameWindow(), QString::fromStdString(windowName_),
                             QStringLiteral("That name is too long for kaltrix to take."));
        return;
    }
    SendRecord(PipeMessage::Long(TM_CAPTURE, 1, 0, name.data(), name.size()));
}

void PMTerm::ShowCaptureState(const std::string& text, bool running) {
    QMetaObject::invokeMethod(
        view_,
        [this, text, running] {
            if (*statusBar_ != nullptr) (*statusBar_)->ShowText(text.c_str());
            winlib::SetMenuItemChecked(winlib::WindowFromId(frameHandle_, winlib::FID_MENU), CaptureCommand, running);
        },
        Qt::QueuedConnection);
}
