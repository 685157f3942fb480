// PMTerm's message thread and the records the window sends the host.
#include <QMetaObject>

#include "corelib/pipes.h"
#include "shared/term_messages.h"
#include "tterm/PM/pm_term.h"
#include "tterm/host_requests.h"

void PMTerm::MessageLoop() {
    RunHostMessageLoop(*this, [this](const PipeMessage& request) { DispatchMessage(request); });
}

void PMTerm::DispatchMessage(const PipeMessage& request) {
    switch (AnswerHostRequest(*this, GetFrontEndName(), request)) {
        case HostRequest::Close:
            return CloseWindow();
        case HostRequest::Other:
            if (request.code == TM_LINE_CLOSED) ShowLineClosed(QString::fromLatin1(request.Text()));
            return;
        case HostRequest::Answered:
            return;
    }
}

// The notice stays over the bottom row until a key ends the window.
void PMTerm::ShowLineClosed(const QString& notice) {
    QMetaObject::invokeMethod(
        view_,
        [this, notice] {
            lineClosed_ = true;
            view_->SetNotice(notice);
        },
        Qt::QueuedConnection);
}

// Records go out only while the host is there; a window used before the
// host has connected (or after it left) has nobody to tell.
void PMTerm::SendRecord(const PipeMessage& record) {
    MessagePipeLock lock(*this);
    if (messagePipe && messagePipe->GetStatus() == NP_STATE_CONNECTED) SendToFrontEndPipe(*this, record);
}
