// Event, mutex and multiple-wait semaphores with the return code of the last
// call kept in the object; nothing throws.
//
// Platform: a process-wide handle table of mutex + condition-variable objects.
// Named semaphores, and those created with the shared attribute, live in one
// POSIX shared-memory registry per user ("/kaltrix-sem-v1-<uid>", mode 0600,
// or $KALTRIX_SEM_REGISTRY when set to a "/name"; it stays until reboot)
// with process-shared, robust primitives, so that another process of the same
// user can open them by name or by handle (shared handles have the top bit
// set). Names compare without regard to case, as the names of the original
// system did. Time-outs are milliseconds, 0xFFFFFFFF waits without limit.
// A mutex whose owning thread or process ended while holding it goes to the
// next requester with 105 (owner died). Cannot: an opener that dies without
// closing is only forgotten when a later create sweeps the registry; at most
// 256 shared semaphores per user and 16 processes per shared semaphore.
// Post of a posted event returns 299 (the count still rises), reset of a reset
// event 300, closing a semaphore that a thread waits on (or an owned mutex)
// 301 and the semaphore stays.
#pragma once

#include <cstdint>

#include "corelib/return_codes.h"

inline constexpr unsigned long SEM_INDEFINITE_WAIT = 0xFFFFFFFFUL;
inline constexpr unsigned long SEM_IMMEDIATE_RETURN = 0;
inline constexpr unsigned long DC_SEM_SHARED = 0x01;  // attribute: other processes may open it
inline constexpr unsigned long DCMW_WAIT_ANY = 0x02;  // multiple wait: any event fires
inline constexpr unsigned long DCMW_WAIT_ALL = 0x04;  // multiple wait: all must fire

class Semaphore {
public:
    enum SemStates { Neither = 0, Open = 1, Create = 2 };
    Semaphore(unsigned long attributes, char* name);

    unsigned long rc = 0;
    char* name;
    unsigned long attributes;
    unsigned char handleHeld = 0;

protected:
    using OpenService = unsigned long (*)(const char* name, unsigned long* handle);
    using CreateService = unsigned long (*)(const char* name, unsigned long* handle, unsigned long attributes,
                                            bool initialState);
    // A constructor's request: open by name (no name: the handle given) or,
    // where `create` is given, create; either way the object then holds the
    // handle and closes it at its end.
    void Acquire(SemStates request, unsigned long& handle, OpenService open, CreateService create);
};

// One (event handle, user value) record of a multiple-wait semaphore.
struct _SEMRECORD {
    unsigned long hsemCur;
    unsigned long ulUser;
};
using _PSEMRECORD = _SEMRECORD*;

namespace corelib {
// The semaphore services behind the classes. Private handles count up from 1
// and are never reused while the process lives; shared ones have bit 31 set.
unsigned long CreateEventSem(const char* name, unsigned long* handle, unsigned long attributes, bool posted);
unsigned long OpenEventSem(const char* name, unsigned long* handle);
unsigned long CloseEventSem(unsigned long handle);
unsigned long PostEventSem(unsigned long handle);
unsigned long ResetEventSem(unsigned long handle, unsigned long* postCount);
unsigned long WaitEventSem(unsigned long handle, unsigned long timeout);
unsigned long CreateMutexSem(const char* name, unsigned long* handle, unsigned long attributes, bool owned);
unsigned long OpenMutexSem(const char* name, unsigned long* handle);
unsigned long CloseMutexSem(unsigned long handle);
unsigned long RequestMutexSem(unsigned long handle, unsigned long timeout);
unsigned long ReleaseMutexSem(unsigned long handle);
// attributes: DCMW_WAIT_ANY (the default) or DCMW_WAIT_ALL, with DC_SEM_SHARED
// for a shared one (whose events must then be shared too).
unsigned long CreateMuxWaitSem(const char* name, unsigned long* handle, unsigned long count,
                               const _SEMRECORD* records, unsigned long attributes);
unsigned long OpenMuxWaitSem(const char* name, unsigned long* handle);
unsigned long CloseMuxWaitSem(unsigned long handle);
// Wait any: the first posted event in list order; wait all: the last record.
unsigned long WaitMuxWaitSem(unsigned long handle, unsigned long timeout, unsigned long* user);
}  // namespace corelib

class EventSemaphore : public Semaphore {
public:
    EventSemaphore(char* name, SemStates request, unsigned long attributes, unsigned long timeout);
    EventSemaphore(unsigned long handle, SemStates request, unsigned long attributes, unsigned long timeout);
    ~EventSemaphore();
    EventSemaphore(const EventSemaphore&) = delete;
    EventSemaphore& operator=(const EventSemaphore&) = delete;

    unsigned long Post() { return rc = corelib::PostEventSem(handle); }
    unsigned long Reset() {
        unsigned long count;
        return rc = corelib::ResetEventSem(handle, &count);
    }
    unsigned long Wait() { return rc = corelib::WaitEventSem(handle, timeout); }

    unsigned long handle = 0;
    unsigned long timeout;
};

class MutexSemaphore : public Semaphore {
public:
    MutexSemaphore(char* name, SemStates request, unsigned long attributes, unsigned long timeout);
    MutexSemaphore(unsigned long handle, SemStates request, unsigned long attributes, unsigned long timeout);
    ~MutexSemaphore();
    MutexSemaphore(const MutexSemaphore&) = delete;
    MutexSemaphore& operator=(const MutexSemaphore&) = delete;

    unsigned long Request() { return rc = corelib::RequestMutexSem(handle, timeout); }
    unsigned long Release() { return rc = corelib::ReleaseMutexSem(handle); }

    unsigned long handle = 0;
    unsigned long timeout;
};

template <class Sem>
struct MuxHelp {
    Sem* semaphore;
    MuxHelp* next;
    unsigned long user;
};

class MuxEventWait : public Semaphore {
public:
    MuxEventWait(MuxHelp<EventSemaphore>* list, char* name, SemStates request, unsigned long attributes,
                 unsigned long timeout);
    ~MuxEventWait();
    MuxEventWait(const MuxEventWait&) = delete;
    MuxEventWait& operator=(const MuxEventWait&) = delete;

    unsigned long Create();
    unsigned long Open();
    void CreateSemList(_PSEMRECORD records);
    // Waits for the list's events; *user receives the user value of the one that fired.
    unsigned long Wait(unsigned long* user);

    unsigned long handle = 0;
    MuxHelp<EventSemaphore>* list;
    unsigned long timeout;
};

// Message-dispatching waits for threads that run a window message queue. Until
// the window framework provides its own dispatch they are plain waits.
unsigned long WinWaitEventSemaphore(EventSemaphore& semaphore, unsigned long timeout);
unsigned long WinRequestMutexSemaphore(MutexSemaphore& semaphore, unsigned long timeout);
