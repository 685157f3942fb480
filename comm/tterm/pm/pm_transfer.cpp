// PMTerm's transfers: "Upload..." and "Download..." ask the host for its
// protocols of that direction; when the list arrives the user picks one
// and, where the protocol needs them, the files, starting in the directory
// the host named; the choice goes to the host, which runs the transfer and
// shows its status window. Backing out anywhere sends nothing.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>

#include "shared/transfer_records.h"
#include "tterm/pm/pm_commands.h"
#include "tterm/pm/pm_term.h"
#include "tterm/pm/protocol_list_dialog.h"
#include "tterm/pm/status_bar.h"
#include "window/window.h"

namespace {

// The bytes of a file name as the file system has them.
std::string FileSystemName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// What the request's pieces carry, all told.
std::size_t RequestBytes(const transfer_records::TransferStartRecord& request) {
    std::size_t bytes = request.protocol.size() + 1;
    for (const std::string& file : request.files) bytes += file.size() + 1;
    return bytes;
}

}  // namespace

void PMTerm::ShowTransferState(const std::string& text, bool running) {
    QMetaObject::invokeMethod(
        view_,
        [this, text, running] {
            if (*statusBar_ != nullptr) (*statusBar_)->ShowText(text.c_str());
            if (running == transferRunning_) return;
            transferRunning_ = running;
            const winlib::HWND menu = winlib::WindowFromId(frameHandle_, winlib::FID_MENU);
            for (unsigned short item : {UploadCommand, DownloadCommand})
                winlib::EnableMenuItem(menu, item, !running);
        },
        Qt::QueuedConnection);
}

void PMTerm::AskForProtocols(std::uint32_t direction) {
    // The host takes one transfer at a time; the menu says so by its grey.
    if (transferRunning_) return QApplication::beep();
    if (!SendRecord(PipeMessage::Short(TM_QUERY_PROTOCOLS, direction)))
        QMessageBox::information(FrameWindow(), QString::fromStdString(windowName_),
                                 QStringLiteral("Transfers go through kaltrix, and this window has no "
                                                "connection to it."));
}

void PMTerm::ChooseTransfer(const ProtocolOffer& offer) {
    // One choice at a time: a second list that arrives meanwhile is dropped.
    if (choosingTransfer_ || closing_) return;
    choosingTransfer_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{choosingTransfer_};

    const bool upload = offer.direction == TRANSFER_UPLOAD;
    if (offer.protocols.empty()) {
        QMessageBox::information(FrameWindow(), QString::fromStdString(windowName_),
                                 upload ? QStringLiteral("No protocol module offers uploads.")
                                        : QStringLiteral("No protocol module offers downloads."));
        return;
    }
    const std::optional<std::size_t> chosen =
        ChooseProtocol(offer, upload ? "Upload" : "Download", frameHandle_, FrameWindow());
    if (!chosen || closing_) return;
    transfer_records::TransferStartRecord request{offer.protocols[*chosen].name, {}};
    if (offer.AsksForFiles(*chosen)) {
        request.files = ChooseTransferFiles(offer, request.protocol);
        if (request.files.empty() || closing_) return;
    }
    if (RequestBytes(request) > transfer_records::TransferStartRecord::Largest) {
        QMessageBox::warning(FrameWindow(), QString::fromStdString(windowName_),
                             QStringLiteral("Too many files for one transfer: their names may take "
                                            "%1 KiB at most. Nothing was sent.")
                                 .arg(transfer_records::TransferStartRecord::Largest >> 10));
        return;
    }
    if (!SendRecords(request.Pieces()))
        QMessageBox::warning(FrameWindow(), QString::fromStdString(windowName_),
                             QStringLiteral("kaltrix has gone: the transfer cannot start."));
}

std::vector<std::string> PMTerm::ChooseTransferFiles(const ProtocolOffer& offer,
                                                     const std::string& protocol) {
    const QString start = QFile::decodeName(QByteArray::fromStdString(offer.directory));
    const QString name = QString::fromStdString(protocol);
    std::vector<std::string> files;
    if (offer.direction == TRANSFER_UPLOAD) {
        const QStringList chosen =
            QFileDialog::getOpenFileNames(FrameWindow(), QStringLiteral("Upload with %1").arg(name), start);
        for (const QString& file : chosen) files.push_back(FileSystemName(file));
    } else {
        const QString chosen = QFileDialog::getSaveFileName(
            FrameWindow(), QStringLiteral("Download with %1 into").arg(name), start);
        if (!chosen.isEmpty()) files.push_back(FileSystemName(chosen));
    }
    return files;
}
