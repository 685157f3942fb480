// The registry of shared and named semaphores: one POSIX shared-memory
// segment per user, mapped on first use, holding a fixed table of semaphore
// cores with their names and the processes that hold them open.
#pragma once

#include <functional>

#include "corelib/semaphore_core.h"

namespace corelib::shared_sem {

inline constexpr unsigned long SharedHandleBit = 0x80000000UL;
inline bool IsShared(unsigned long handle) { return (handle & SharedHandleBit) != 0; }

// Creates a semaphore of the kind; setup fills the fresh core before anyone
// can open it. A null name makes an unnamed shared semaphore.
unsigned long Create(const char* name, SemKind kind, const std::function<void(SemCore&)>& setup,
                     unsigned long* handle);
// Opens by name, or by *handle when the name is null.
unsigned long Open(const char* name, SemKind kind, unsigned long* handle);
unsigned long Close(unsigned long handle, SemKind kind);
// The core of a live shared semaphore, null when the handle names none.
SemCore* Find(unsigned long handle, SemKind kind);
// The bell that every post rings, null while this process has not mapped the
// registry.
SemCore* Bell();

}  // namespace corelib::shared_sem
