/*
 * Keeps shared semaphores in one POSIX shared-memory segment that each process maps on first need.
 * The first process creates and initialises the segment; later ones wait for its ready mark before
 * they use it. Create, Open, Close and Find work on the slot table under the guard core's lock,
 * and each slot records which processes hold it and how often. A slot is freed by its last close,
 * or by the sweep at the start of a create when its holders have died.
 */
#include "corelib/shared_semaphores.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "corelib/semaphore.h"

namespace corelib::shared_sem {
namespace {

constexpr unsigned SlotCount = 256;
constexpr unsigned OpenerCount = 16;
constexpr unsigned NameSize = 256;
constexpr std::uint32_t ReadyMark = 0x4B534D31;  // "KSM1"

// One process's opens of a slot; a count of 0 marks the entry as free.
struct Opener {
    pid_t pid;
    std::uint32_t count;
};

struct Slot {
    std::uint32_t inUse;
    // Rises each time the slot is freed, so handles to its earlier semaphore stop matching.
    std::uint32_t generation;
    char name[NameSize];
    Opener openers[OpenerCount];
    SemCore core;
};

// Every process maps this same layout, so a change to any member changes what the others read;
// size lets a process refuse a segment of another length.
struct Registry {
    std::atomic<std::uint32_t> ready;
    std::uint32_t size;
    SemCore guard;  // its lock serialises the slot table
    SemCore bell;
    Slot slots[SlotCount];
};

std::atomic<Registry*> mapped{nullptr};
std::mutex mapping;

bool WaitFor(const std::function<bool()>& condition) {
    // Up to 2000 sleeps of at least 1 ms, so it gives up after two seconds or more, with one last
    // test.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// The registry's shared-memory name: $KALTRIX_SEM_REGISTRY when it is a
// plain "/name", else the user's own.
void SegmentName(char* segment, size_t size) {
    const char* chosen = std::getenv("KALTRIX_SEM_REGISTRY");
    // Accepts "/a" but not "/" or "/a/b"; a name that does not fit the buffer with its terminator
    // also falls back to the default.
    if (chosen && chosen[0] == '/' && chosen[1] && !std::strchr(chosen + 1, '/') &&
        std::strlen(chosen) < size) {
        std::snprintf(segment, size, "%s", chosen);
        return;
    }
    std::snprintf(segment, size, "/kaltrix-sem-v1-%u", static_cast<unsigned>(geteuid()));
}

Registry* MapRegistry() {
    if (Registry* registry = mapped.load(std::memory_order_acquire)) return registry;
    std::lock_guard<std::mutex> hold(mapping);
    // Another thread may have finished the mapping while this one waited for the lock.
    if (Registry* registry = mapped.load(std::memory_order_acquire)) return registry;
    char segment[64];
    SegmentName(segment, sizeof segment);
    bool creator = true;
    // O_EXCL lets exactly one process succeed as creator; the others get EEXIST and open the
    // existing segment.
    int fd = shm_open(segment, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        creator = false;
        fd = shm_open(segment, O_RDWR | O_CLOEXEC, 0600);
    }
    if (fd < 0) return nullptr;
    struct stat info;
    // A segment of another user, or one others may write, is never trusted.
    if (fstat(fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        close(fd);
        return nullptr;
    }
    if (creator && ftruncate(fd, sizeof(Registry)) != 0) {
        close(fd);
        // Removes the unsized segment, or later processes would wait for a size that never comes.
        shm_unlink(segment);
        return nullptr;
    }
    // The creator may not have set the size yet, and touching mapped pages past the end of the
    // segment raises SIGBUS.
    if (!creator && !WaitFor([&] { return fstat(fd, &info) == 0 && info.st_size == sizeof(Registry); })) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(Registry), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    if (memory == MAP_FAILED) return nullptr;
    auto* registry = static_cast<Registry*>(memory);
    if (creator) {
        registry->size = sizeof(Registry);
        InitCore(registry->guard, SemKind::Mutex, true);
        InitCore(registry->bell, SemKind::Event, true);
        // Stored last with release order, so a process that reads the mark with acquire order also
        // sees both cores initialised.
        registry->ready.store(ReadyMark, std::memory_order_release);
    } else if (!WaitFor([&] { return registry->ready.load(std::memory_order_acquire) == ReadyMark; }) ||
               registry->size != sizeof(Registry)) {
        munmap(memory, sizeof(Registry));
        return nullptr;
    }
    mapped.store(registry, std::memory_order_release);
    return registry;
}

// Index 4 with generation 2 gives 0x80020005: the shared bit, the generation from bit 16 and index
// + 1 below. Adding 1 keeps the low half from being 0. Only 15 bits of the generation fit, so a
// slot's handles repeat after 32768 frees.
unsigned long HandleOf(unsigned index, const Slot& slot) {
    return SharedHandleBit | ((slot.generation & 0x7FFFu) << 16) | (index + 1);
}

Slot* SlotOf(Registry& registry, unsigned long handle) {
    if (!IsShared(handle)) return nullptr;
    unsigned index = static_cast<unsigned>(handle & 0xFFFFu);
    if (index == 0 || index > SlotCount) return nullptr;
    Slot& slot = registry.slots[index - 1];
    // Comparing the whole handle also rejects one from an earlier generation of the slot.
    if (!slot.inUse || HandleOf(index - 1, slot) != handle) return nullptr;
    return &slot;
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

void FreeSlot(Slot& slot) {
    slot.inUse = 0;
    ++slot.generation;
}

// Forgets openers that died without closing; frees slots nobody holds.
void Sweep(Registry& registry) {
    // The caller must hold the guard, as openers and slots change here.
    for (Slot& slot : registry.slots) {
        if (!slot.inUse) continue;
        bool held = false;
        for (Opener& opener : slot.openers) {
            if (opener.count && !Alive(opener.pid)) opener = Opener{};
            held = held || opener.count;
        }
        if (!held) FreeSlot(slot);
    }
}

unsigned long AddOpener(Slot& slot) {
    pid_t me = getpid();
    Opener* free = nullptr;
    for (Opener& opener : slot.openers) {
        if (opener.count && opener.pid == me) {
            ++opener.count;
            return 0;
        }
        // Remembers the first free entry but goes on, because this process's own entry may come
        // later and must not be doubled.
        if (!opener.count && !free) free = &opener;
    }
    if (!free) return ERROR_TOO_MANY_OPENS;
    *free = Opener{me, 1};
    return 0;
}

Slot* FindByName(Registry& registry, const char* name) {
    for (Slot& slot : registry.slots)
        if (slot.inUse && slot.name[0] && strcasecmp(slot.name, name) == 0) return &slot;
    return nullptr;
}

// Null means unnamed and is allowed; a given name must have 1 to 255 characters.
bool NameUsable(const char* name) { return !name || (name[0] && std::strlen(name) < NameSize); }

}  // namespace

unsigned long Create(const char* name, SemKind kind, const std::function<void(SemCore&)>& setup,
                     unsigned long* handle) {
    if (!NameUsable(name)) return ERROR_INVALID_NAME;
    Registry* registry = MapRegistry();
    if (!registry) return ERROR_NOT_ENOUGH_MEMORY;
    CoreLock lock(registry->guard);
    // Runs before the name test, so a name held only by dead processes can be used again.
    Sweep(*registry);
    if (name && FindByName(*registry, name)) return ERROR_DUPLICATE_NAME;
    for (unsigned index = 0; index < SlotCount; ++index) {
        Slot& slot = registry->slots[index];
        if (slot.inUse) continue;
        std::memset(slot.openers, 0, sizeof slot.openers);
        std::snprintf(slot.name, NameSize, "%s", name ? name : "");
        InitCore(slot.core, kind, true);
        setup(slot.core);
        // Set after the core is ready, so a process that dies during setup leaves the slot free.
        slot.inUse = 1;
        AddOpener(slot);
        *handle = HandleOf(index, slot);
        return 0;
    }
    return ERROR_TOO_MANY_SEMAPHORES;
}

unsigned long Open(const char* name, SemKind kind, unsigned long* handle) {
    if (!NameUsable(name)) return ERROR_INVALID_NAME;
    Registry* registry = MapRegistry();
    if (!registry) return ERROR_NOT_ENOUGH_MEMORY;
    CoreLock lock(registry->guard);
    Slot* slot = name ? FindByName(*registry, name) : SlotOf(*registry, *handle);
    if (!slot) return name ? ERROR_SEM_NOT_FOUND : ERROR_INVALID_HANDLE;
    // A name that belongs to another kind is reported as not found, and a handle of another kind
    // as invalid.
    if (slot->core.kind != kind) return name ? ERROR_SEM_NOT_FOUND : ERROR_INVALID_HANDLE;
    unsigned long result = AddOpener(*slot);
    if (result == 0) *handle = HandleOf(static_cast<unsigned>(slot - registry->slots), *slot);
    return result;
}

unsigned long Close(unsigned long handle, SemKind kind) {
    Registry* registry = MapRegistry();
    if (!registry) return ERROR_INVALID_HANDLE;
    CoreLock lock(registry->guard);
    Slot* slot = SlotOf(*registry, handle);
    if (!slot || slot->core.kind != kind) return ERROR_INVALID_HANDLE;
    pid_t me = getpid();
    Opener* mine = nullptr;
    bool othersHold = false;
    for (Opener& opener : slot->openers) {
        if (opener.count && opener.pid == me)
            mine = &opener;
        else if (opener.count)
            othersHold = true;
    }
    // A process can close only what it has opened itself.
    if (!mine) return ERROR_INVALID_HANDLE;
    bool last = mine->count == 1 && !othersHold;
    // Tested before the count goes down, so a refused close leaves the process as an opener and
    // can be tried again.
    if (last && CoreBusy(slot->core)) return ERROR_SEM_BUSY;
    if (--mine->count == 0) *mine = Opener{};
    if (last) FreeSlot(*slot);
    return 0;
}

SemCore* Find(unsigned long handle, SemKind kind) {
    if (!IsShared(handle)) return nullptr;
    Registry* registry = MapRegistry();
    if (!registry) return nullptr;
    CoreLock lock(registry->guard);
    Slot* slot = SlotOf(*registry, handle);
    return slot && slot->core.kind == kind ? &slot->core : nullptr;
}

// Only looks at an existing mapping, so posting private events does not create the registry.
SemCore* Bell() {
    Registry* registry = mapped.load(std::memory_order_acquire);
    return registry ? &registry->bell : nullptr;
}

}  // namespace corelib::shared_sem
