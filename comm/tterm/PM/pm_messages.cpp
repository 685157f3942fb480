// PMTerm's message thread and the records the window sends the host.
#include "corelib/pipes.h"
#include "shared/term_messages.h"
#include "tterm/PM/pm_term.h"
#include "tterm/host_requests.h"

void PMTerm::MessageLoop() {
    RunHostMessageLoop(*this, [this](const PipeMessage& request) { DispatchMessage(request); });
}

void PMTerm::DispatchMessage(const PipeMessage& request) {
    if (AnswerHostRequest(*this, GetFrontEndName(), request) == HostRequest::Close) CloseWindow();
}

// Records go out only while the host is there; a window used before the
// host has connected (or after it left) has nobody to tell.
void PMTerm::SendRecord(const PipeMessage& record) {
    MessagePipeLock lock(*this);
    if (messagePipe && messagePipe->GetStatus() == NP_STATE_CONNECTED) SendToFrontEndPipe(*this, record);
}
