// The semaphore services: private semaphores live in this process's handle
// table, shared and named ones in the shared registry; both are cores, so
// every operation below resolves a handle to a core and works on that.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "corelib/semaphore.h"
#include "corelib/semaphore_core.h"
#include "corelib/shared_semaphores.h"

namespace corelib {
namespace {

// Pairs InitCore with DestroyCore. Copying is barred because a pthread mutex or condition variable
// must stay at the address where it was initialised.
struct PrivateSem {
    SemCore core;
    explicit PrivateSem(SemKind kind) { InitCore(core, kind, false); }
    ~PrivateSem() { DestroyCore(core); }
    PrivateSem(const PrivateSem&) = delete;
    PrivateSem& operator=(const PrivateSem&) = delete;
};

// One handle's semaphore and the number of closes it still needs; the creator counts as the first
// open.
struct TableEntry {
    std::shared_ptr<PrivateSem> sem;
    unsigned long opens;
};

// Handles are never reused while the process lives, so a stale handle cannot
// reach a newer semaphore.
class PrivateTable {
public:
    unsigned long Add(std::shared_ptr<PrivateSem> sem) {
        std::lock_guard<std::mutex> hold(lock_);
        // Numbering starts at 1, so 0 is never a valid private handle.
        unsigned long handle = next_++;
        entries_[handle] = TableEntry{std::move(sem), 1};
        return handle;
    }
    // Returns a shared pointer by value, so a Close in another thread may drop the entry while the
    // caller still works on the core. A handle of another kind is treated like an unknown one.
    std::shared_ptr<PrivateSem> Find(unsigned long handle, SemKind kind) {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = entries_.find(handle);
        if (found == entries_.end() || found->second.sem->core.kind != kind) return nullptr;
        return found->second.sem;
    }
    unsigned long Open(unsigned long handle, SemKind kind) {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = entries_.find(handle);
        if (found == entries_.end() || found->second.sem->core.kind != kind) return ERROR_INVALID_HANDLE;
        ++found->second.opens;
        return 0;
    }
    unsigned long Close(unsigned long handle, SemKind kind) {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = entries_.find(handle);
        if (found == entries_.end() || found->second.sem->core.kind != kind) return ERROR_INVALID_HANDLE;
        // Only the last close can be refused. With opens at 2 the first close just counts down to
        // 1; the second fails while a thread waits or the mutex is owned, and leaves the entry in
        // place. The table's lock is taken before the core's here, so code that holds a core must
        // not call into the table.
        if (found->second.opens == 1 && CoreBusy(found->second.sem->core)) return ERROR_SEM_BUSY;
        if (--found->second.opens == 0) entries_.erase(found);
        return 0;
    }

private:
    std::mutex lock_;
    std::unordered_map<unsigned long, TableEntry> entries_;
    unsigned long next_ = 1;
};

// Neither is ever destroyed: detached threads and the pipe watcher may post
// while the process runs its exit handlers.
PrivateTable& Table() {
    static PrivateTable* table = new PrivateTable;
    return *table;
}

// A core outside the table: it has no handle, so callers can neither close nor reset it.
SemCore& PrivateBell() {
    static PrivateSem* bell = new PrivateSem(SemKind::Event);
    return bell->core;
}

// A resolved handle: the core, kept alive while in use.
struct SemRef {
    SemCore* core = nullptr;
    // Stays empty for a shared core, which lies in the registry's mapping and not on the heap.
    std::shared_ptr<PrivateSem> keep;
    explicit operator bool() const { return core != nullptr; }
};

// Picks the table or the registry by the handle's shared bit. An unknown handle or one of the
// wrong kind gives an empty SemRef, which callers turn into ERROR_INVALID_HANDLE.
SemRef Resolve(unsigned long handle, SemKind kind) {
    SemRef ref;
    if (shared_sem::IsShared(handle)) {
        ref.core = shared_sem::Find(handle, kind);
    } else if ((ref.keep = Table().Find(handle, kind))) {
        ref.core = &ref.keep->core;
    }
    return ref;
}

// A name that is not empty makes a semaphore shared even without DC_SEM_SHARED.
bool WantsShared(const char* name, unsigned long attributes) {
    return (name && name[0]) || (attributes & DC_SEM_SHARED);
}

// Turns an empty name into null, because the registry takes null as unnamed but rejects an empty
// string.
const char* NameOrNull(const char* name) { return name && name[0] ? name : nullptr; }

unsigned long CreateSem(const char* name, unsigned long* handle, unsigned long attributes, SemKind kind,
                        const std::function<void(SemCore&)>& setup) {
    if (!handle) return ERROR_INVALID_PARAMETER;
    if (WantsShared(name, attributes)) return shared_sem::Create(NameOrNull(name), kind, setup, handle);
    auto sem = std::make_shared<PrivateSem>(kind);
    // Runs before the handle exists, so no other thread can reach the core and setup needs no
    // lock.
    setup(sem->core);
    *handle = Table().Add(std::move(sem));
    return 0;
}

unsigned long OpenSem(const char* name, unsigned long* handle, SemKind kind) {
    if (!handle) return ERROR_INVALID_PARAMETER;
    // *handle is also an input: without a name it says which semaphore to open and which store to
    // look in. With a name its old value does not matter, and the registry fills it in on success.
    if (NameOrNull(name) || shared_sem::IsShared(*handle))
        return shared_sem::Open(NameOrNull(name), kind, handle);
    return Table().Open(*handle, kind);
}

unsigned long CloseSem(unsigned long handle, SemKind kind) {
    if (shared_sem::IsShared(handle)) return shared_sem::Close(handle, kind);
    return Table().Close(handle, kind);
}

void RingBells() {
    RingBell(PrivateBell());
    if (SemCore* bell = shared_sem::Bell()) RingBell(*bell);
}

}  // namespace

unsigned long CreateEventSem(const char* name, unsigned long* handle, unsigned long attributes, bool posted) {
    return CreateSem(name, handle, attributes, SemKind::Event,
                     [posted](SemCore& core) { core.postCount = posted ? 1 : 0; });
}

unsigned long OpenEventSem(const char* name, unsigned long* handle) {
    return OpenSem(name, handle, SemKind::Event);
}

unsigned long CloseEventSem(unsigned long handle) { return CloseSem(handle, SemKind::Event); }

unsigned long PostEventSem(unsigned long handle) {
    SemRef ref = Resolve(handle, SemKind::Event);
    if (!ref) return ERROR_INVALID_HANDLE;
    // The count must rise before the bells ring, since a multiple wait woken by a bell scans the
    // counts at once. The bells ring whatever PostCore returns, which costs a waiter at most an
    // extra scan.
    unsigned long result = PostCore(*ref.core);
    RingBells();
    return result;
}

unsigned long ResetEventSem(unsigned long handle, unsigned long* postCount) {
    SemRef ref = Resolve(handle, SemKind::Event);
    return ref ? ResetCore(*ref.core, postCount) : ERROR_INVALID_HANDLE;
}

unsigned long WaitEventSem(unsigned long handle, unsigned long timeout) {
    SemRef ref = Resolve(handle, SemKind::Event);
    return ref ? WaitCore(*ref.core, Deadline::After(timeout)) : ERROR_INVALID_HANDLE;
}

unsigned long CreateMutexSem(const char* name, unsigned long* handle, unsigned long attributes, bool owned) {
    // Read in the creating thread, which becomes the owner with one request and so has to release
    // it once.
    std::uint64_t owner = owned ? CurrentOwnerId() : 0;
    return CreateSem(name, handle, attributes, SemKind::Mutex, [owner](SemCore& core) {
        core.owner = owner;
        core.requestCount = owner ? 1 : 0;
    });
}

unsigned long OpenMutexSem(const char* name, unsigned long* handle) {
    return OpenSem(name, handle, SemKind::Mutex);
}

unsigned long CloseMutexSem(unsigned long handle) { return CloseSem(handle, SemKind::Mutex); }

unsigned long RequestMutexSem(unsigned long handle, unsigned long timeout) {
    SemRef ref = Resolve(handle, SemKind::Mutex);
    return ref ? RequestCore(*ref.core, Deadline::After(timeout)) : ERROR_INVALID_HANDLE;
}

unsigned long ReleaseMutexSem(unsigned long handle) {
    SemRef ref = Resolve(handle, SemKind::Mutex);
    return ref ? ReleaseCore(*ref.core) : ERROR_INVALID_HANDLE;
}

unsigned long CreateMuxWaitSem(const char* name, unsigned long* handle, unsigned long count,
                               const _SEMRECORD* records, unsigned long attributes) {
    bool waitAll = attributes & DCMW_WAIT_ALL;
    // The two wait modes exclude each other. A null record list is accepted only with a count of
    // 0; such a semaphore can be created, but waiting on it returns ERROR_EMPTY_MUXWAIT.
    if ((waitAll && (attributes & DCMW_WAIT_ANY)) || (count && !records)) return ERROR_INVALID_PARAMETER;
    // Keeps the copy in the setup below within the core's fixed record array.
    if (count > MaxMuxRecords) return ERROR_TOO_MANY_SEMAPHORES;
    bool shared = WantsShared(name, attributes);
    for (unsigned long i = 0; i < count; ++i) {
        // Checks that the event exists now but does not hold it open, so the wait has to resolve
        // each handle again.
        if (!Resolve(records[i].hsemCur, SemKind::Event)) return ERROR_INVALID_HANDLE;
        // A private handle is a number in this process's table and means nothing to another
        // process that opens the multiple wait.
        if (shared && !shared_sem::IsShared(records[i].hsemCur)) return ERROR_WRONG_TYPE;
    }
    return CreateSem(name, handle, attributes, SemKind::Mux, [&](SemCore& core) {
        // Without either flag the mode becomes wait any.
        core.muxAttributes = waitAll ? DCMW_WAIT_ALL : DCMW_WAIT_ANY;
        core.muxCount = static_cast<std::uint32_t>(count);
        for (unsigned long i = 0; i < count; ++i)
            core.records[i] = MuxRecord{records[i].hsemCur, records[i].ulUser};
    });
}

unsigned long OpenMuxWaitSem(const char* name, unsigned long* handle) {
    return OpenSem(name, handle, SemKind::Mux);
}

unsigned long CloseMuxWaitSem(unsigned long handle) { return CloseSem(handle, SemKind::Mux); }

unsigned long WaitMuxWaitSem(unsigned long handle, unsigned long timeout, unsigned long* user) {
    SemRef mux = Resolve(handle, SemKind::Mux);
    if (!mux) return ERROR_INVALID_HANDLE;
    std::vector<MuxRecord> records;
    bool waitAll;
    {
        // Copies the list under the lock and lets go, so the multiple-wait core is not locked
        // during the sleep.
        CoreLock lock(*mux.core);
        records.assign(mux.core->records, mux.core->records + mux.core->muxCount);
        waitAll = mux.core->muxAttributes & DCMW_WAIT_ALL;
    }
    if (records.empty()) return ERROR_EMPTY_MUXWAIT;
    // Holding these references keeps private events alive for the whole wait, even if another
    // thread closes them.
    std::vector<SemRef> events;
    bool anyShared = false;
    for (const MuxRecord& record : records) {
        events.push_back(Resolve(record.handle, SemKind::Event));
        if (!events.back()) return ERROR_INVALID_HANDLE;
        // Resolving a shared handle maps the registry, so once this is true Bell() below has a
        // bell to return.
        anyShared = anyShared || shared_sem::IsShared(record.handle);
    }
    // Private posts ring the shared bell too once the registry is mapped, so
    // a list with any shared event can sleep on that one bell.
    SemCore& bell = anyShared ? *shared_sem::Bell() : PrivateBell();
    // Set once before the loop, so rings from unrelated events cannot lengthen the wait.
    Deadline deadline = Deadline::After(timeout);
    for (;;) {
        // Must be read before the scan. If the bell stands at 7 and an event is posted just after
        // it was scanned, the bell goes to 8 and WaitBell with 7 returns at once; read after the
        // scan, that post would be slept through.
        std::uint32_t seen = BellCount(bell);
        size_t posted = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            CoreLock lock(*events[i].core);
            if (events[i].core->postCount == 0) continue;
            ++posted;
            if (!waitAll) {
                if (user) *user = records[i].user;
                return 0;
            }
        }
        // All events must be found posted within one pass, as the tally restarts at 0 each time:
        // with two of three posted, the thread goes back to sleep.
        if (waitAll && posted == events.size()) {
            if (user) *user = records.back().user;
            return 0;
        }
        // Comes after the scan, so a time-out of 0 still checks every event once unless an earlier
        // one ends the wait.
        if (!WaitBell(bell, seen, deadline)) return ERROR_TIMEOUT;
    }
}

}  // namespace corelib
