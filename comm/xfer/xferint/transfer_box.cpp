/*
 * Runs one kit transfer on a worker thread and keeps the list of files to send. The creator fills
 * in the engine, parameters and file or list before starting the worker; Work then calls the kit,
 * stores its result and posts the end. Dropped files may be linked in while the kit reads the
 * list, so nodes are freed only in the destructor, after the worker is joined.
 */
#include "xfer/xferint/transfer_box.h"

TransferBox::TransferBox()
    : StatusBox(OwnedWorker(new MemberThread<TransferBox>(this, &TransferBox::Work)), kStatusDialog, 0) {}

TransferBox::~TransferBox() {
    // The kit is done with the list: the worker has ended before the box goes.
    worker->Join();
    unsigned index = 0;
    for (XferFileNode* node = send_list; node != nullptr; ++index) {
        XferFileNode* next = node->next;
        // Only names of dropped files are freed here. With two host files and one drop, indexes 0
        // and 1 are skipped and index 2 is deleted.
        if (index >= hostNodes_) delete[] node->name;
        delete node;
        node = next;
    }
}

// Uses plain links, so it must run before the worker starts, and before any drop, since hostNodes_
// counts from the head of the list.
void TransferBox::BuildSendList(char** files, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        auto* node = new XferFileNode{nullptr, files[i], nullptr, 1};
        (sendListTail_ != nullptr ? sendListTail_->next : send_list) = node;
        sendListTail_ = node;
    }
    hostNodes_ = count;
}

void TransferBox::AddDroppedFile(char* path) {
    auto* node = new XferFileNode{nullptr, path, nullptr, 1};
    // The kit reads the links with acquire ordering: the node is complete
    // before it becomes reachable.
    if (sendListTail_ == nullptr)
        __atomic_store_n(&send_list, node, __ATOMIC_RELEASE);
    else
        __atomic_store_n(&sendListTail_->next, node, __ATOMIC_RELEASE);
    sendListTail_ = node;
}

int TransferBox::RunKit() {
    switch (engine) {
        case Engine::XmodemReceive:
            return XferRecvXModem(file, params);
        case Engine::XmodemSend:
            return XferSendXModem(file, params);
        case Engine::YmodemReceive:
            return XferRecvYModem(file, params);
        case Engine::YmodemSend:
            return XferSendYModem(send_list, params);
        case Engine::ZmodemReceive:
            return XferRecvZModem(file, params);
        case Engine::ZmodemSend:
            return XferSendZModem(send_list, params);
    }
    return XferSetupBadArguments;
}

void TransferBox::Work() {
    // Stored before the post, so that the result is set by the time the end is handled.
    result = RunKit();
    PostTransferDone();
}
