/*
 * Ties semaphore handles to the lifetime of objects. A constructor opens or creates the semaphore
 * through Acquire, or for the multiple wait through its own Create and Open, and leaves the
 * service's code in rc. Callers look at rc after construction, as that is where a failure shows.
 * Setting handleHeld tells the destructor to close the handle, so an object built with Neither
 * closes nothing.
 */
#include "corelib/semaphore.h"

#include <vector>

Semaphore::Semaphore(unsigned long attributes, char* name) : name(name), attributes(attributes) {}

void Semaphore::Acquire(SemStates request, unsigned long& handle, OpenService open, CreateService create) {
    if (request == Open)
        rc = open(name, &handle);
    else if (request == Create && create)
        rc = create(name, &handle, attributes, false);
    else
        return;
    handleHeld = 1;
}

EventSemaphore::EventSemaphore(char* name, SemStates request, unsigned long attributes, unsigned long timeout)
    : Semaphore(attributes, name), timeout(timeout) {
    Acquire(request, handle, corelib::OpenEventSem, corelib::CreateEventSem);
}

EventSemaphore::EventSemaphore(unsigned long handle, SemStates request, unsigned long attributes,
                               unsigned long timeout)
    : Semaphore(attributes, nullptr), handle(handle), timeout(timeout) {
    // The parameter hides the member, hence this->. The open service gets a null name and so reads
    // the handle to open from the member. With no create service, a Create request returns early
    // and leaves rc and handleHeld at 0.
    Acquire(request, this->handle, corelib::OpenEventSem, nullptr);
}

EventSemaphore::~EventSemaphore() {
    if (handleHeld) corelib::CloseEventSem(handle);
}

MutexSemaphore::MutexSemaphore(char* name, SemStates request, unsigned long attributes, unsigned long timeout)
    : Semaphore(attributes, name), timeout(timeout) {
    Acquire(request, handle, corelib::OpenMutexSem, corelib::CreateMutexSem);
}

MutexSemaphore::MutexSemaphore(unsigned long handle, SemStates request, unsigned long attributes,
                               unsigned long timeout)
    : Semaphore(attributes, nullptr), handle(handle), timeout(timeout) {
    Acquire(request, this->handle, corelib::OpenMutexSem, nullptr);
}

MutexSemaphore::~MutexSemaphore() {
    if (handleHeld) corelib::CloseMutexSem(handle);
}

MuxEventWait::MuxEventWait(MuxHelp<EventSemaphore>* list, char* name, SemStates request,
                           unsigned long attributes, unsigned long timeout)
    : Semaphore(attributes, name), list(list), timeout(timeout) {
    // The enumerator needs its class name because the method Open hides it.
    if (request == Semaphore::Open)
        Open();
    else if (request == Semaphore::Create)
        Create();
}

MuxEventWait::~MuxEventWait() {
    if (handleHeld) corelib::CloseMuxWaitSem(handle);
}

unsigned long MuxEventWait::Create() {
    unsigned long count = 0;
    for (MuxHelp<EventSemaphore>* node = list; node; node = node->next) ++count;
    std::vector<_SEMRECORD> records(count);
    CreateSemList(records.data());
    // The service copies the records into the semaphore, so the vector is needed only during this
    // call.
    rc = corelib::CreateMuxWaitSem(name, &handle, count, records.data(), attributes);
    handleHeld = 1;
    return rc;
}

unsigned long MuxEventWait::Open() {
    rc = corelib::OpenMuxWaitSem(name, &handle);
    handleHeld = 1;
    return rc;
}

// Needs room for one record per list node; Create counts the nodes first for that reason.
void MuxEventWait::CreateSemList(_PSEMRECORD records) {
    for (MuxHelp<EventSemaphore>* node = list; node; node = node->next, ++records) {
        records->hsemCur = node->semaphore->handle;
        records->ulUser = node->user;
    }
}

unsigned long MuxEventWait::Wait(unsigned long* user) {
    return rc = corelib::WaitMuxWaitSem(handle, timeout, user);
}

// Uses the caller's time-out instead of the object's and leaves the object's rc as it was.
unsigned long WinWaitEventSemaphore(EventSemaphore& semaphore, unsigned long timeout) {
    return corelib::WaitEventSem(semaphore.handle, timeout);
}

unsigned long WinRequestMutexSemaphore(MutexSemaphore& semaphore, unsigned long timeout) {
    return corelib::RequestMutexSem(semaphore.handle, timeout);
}
