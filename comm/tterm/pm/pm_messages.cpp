// PMTerm's side of the message pipe, read on the GUI thread as records
// arrive, and the records the window sends the host.
#include <QMetaObject>
#include <QTimer>

#include "corelib/pipes.h"
#include "shared/term_messages.h"
#include "shared/transfer_records.h"
#include "tterm/pm/pm_term.h"
#include "tterm/host_link/host_requests.h"

// The message pipe may appear later than the window, so a failed open is tried again each second.
// The chain of tries ends when the pipe opens, when Running() turns false, or when view_, the
// timer's context object, is destroyed.
void PMTerm::WatchMessagePipe() {
    if (!Running()) return;
    if (!OpenHostMessagePipe(*this)) {
        QTimer::singleShot(1000, view_, [this] { WatchMessagePipe(); });
        return;
    }
    messageNotifier_ = std::make_unique<QSocketNotifier>(MessagePipe()->Descriptor(), QSocketNotifier::Read);
    QObject::connect(messageNotifier_.get(), &QSocketNotifier::activated, view_, [this] { ReadHostMessages(); });
}

void PMTerm::ReadHostMessages() {
    // A descriptor at its end stays readable and would fire the notifier without pause, so a false
    // return switches it off. It is disabled, not destroyed, because this code runs inside its own
    // activated signal.
    if (!ReadHostRecords(*this, [this](const PipeMessage& request) { DispatchMessage(request); }) &&
        messageNotifier_)
        messageNotifier_->setEnabled(false);
}

// Each record goes first to the requests handled by AnswerHostRequest, then to the window's own
// codes. The two Add collectors return true for a record that is theirs, even while the offer or
// list is still incomplete.
void PMTerm::DispatchMessage(const PipeMessage& request) {
    TellHostTheWindow();
    switch (AnswerHostRequest(*this, GetFrontEndName(), request)) {
        case HostRequest::Close:
            return CloseWindow();
        case HostRequest::Other:
            break;
        case HostRequest::Answered:
            return;
    }
    if (std::optional<ProtocolOffer> offer; protocolOffers_.Add(request, offer)) {
        // Queued, so the choice starts after the pipe read has returned; the offer is moved into
        // the call because the local one ends here.
        if (offer)
            QMetaObject::invokeMethod(
                view_, [this, chosen = std::move(*offer)] { ChooseTransfer(chosen); }, Qt::QueuedConnection);
        return;
    }
    if (auto status = transfer_records::TransferStatusRecord::Decode(request))
        return ShowTransferState(status->Summary(), true);
    if (request.code == TM_TRANSFER_ENDED) return ShowTransferState(request.Text(), false);
    if (request.code == TM_CAPTURE_NAME)
        return (void)QMetaObject::invokeMethod(
            view_, [this, running = request.p1 == 1, file = request.Text()] { ChooseCapture(running, file); },
            Qt::QueuedConnection);
    if (request.code == TM_CAPTURE_STATE) return ShowCaptureState(request.Text(), request.p1 == 1);
    if (request.code == TM_LINE_STATE) return ShowStatusText(request.Text());
    if (std::optional<PhonebookList> list; phonebookLists_.Add(request, list)) {
        if (list)
            QMetaObject::invokeMethod(
                view_, [this, whole = std::move(*list)] { PhonebookArrived(whole); }, Qt::QueuedConnection);
        return;
    }
    if (request.code == TM_PHONEBOOK_DONE) {
        // The fields are copied out now, since request is only a reference and the call runs
        // later.
        QMetaObject::invokeMethod(
            view_,
            [this, code = request.p2, done = request.p1 == 1, line = request.Text()] {
                PhonebookAnswered(code, done, line);
            },
            Qt::QueuedConnection);
        return;
    }
    if (request.code == TM_LINE_CLOSED) ShowLineClosed(QString::fromLatin1(request.Text()));
}

// Until ShowWindow has found a native window there is nothing to tell. A failed send leaves
// windowTold_ false, so the next record dispatched tries again.
void PMTerm::TellHostTheWindow() {
    if (nativeWindow_ == 0 || windowTold_) return;
    windowTold_ =
        SendRecord(PipeMessage::Short(TM_TERMINAL_WINDOW, static_cast<std::uint32_t>(nativeWindow_)));
}

// The notice stays over the bottom row until a key ends the window.
void PMTerm::ShowLineClosed(const QString& notice) {
    // HangUp comes before TickClock, which then shows the final time and schedules no further
    // tick.
    QMetaObject::invokeMethod(
        view_,
        [this, notice] {
            lineClosed_ = true;
            view_->SetNotice(notice);
            online_.HangUp();
            TickClock();
        },
        Qt::QueuedConnection);
}

// Records go out only while the host is there; a window used before the
// host has connected (or after it left) has nobody to tell.
bool PMTerm::SendRecord(const PipeMessage& record) { return SendRecords({record}); }

bool PMTerm::SendRecords(const std::vector<PipeMessage>& records) {
    // The connection is checked once for the whole batch.
    if (!MessagePipe() || MessagePipe()->GetStatus() != NP_STATE_CONNECTED) return false;
    for (const PipeMessage& record : records) SendToFrontEndPipe(*this, record);
    return true;
}
