// The host's side of gui.h: the plug-in loaded by its name, which the
// program's run path finds beside the suite's other libraries (the build
// tree's lib/, an install's lib/kaltrix).
#include "host/session/gui.h"

#include <dlfcn.h>
#include <mutex>

namespace host {

namespace {

constexpr const char* kLibrary = "libkaltrixgui.so";
constexpr const char* kEntry = "KaltrixStartGui";

std::mutex mutex;
Gui* started = nullptr;

}  // namespace

Gui* StartGui(bool onThisThread, std::string& error) {
    std::lock_guard lock(mutex);
    if (started) return started;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = std::string("cannot load the windows' library: ") + dlerror();
        return nullptr;
    }
    auto start = reinterpret_cast<Gui* (*)(bool)>(dlsym(library, kEntry));
    if (!start) {
        error = std::string(kLibrary) + " has no " + kEntry;
        return nullptr;
    }
    started = start(onThisThread);
    return started;
}

Gui* StartedGui() {
    std::lock_guard lock(mutex);
    return started;
}

void StopGui() {
    std::lock_guard lock(mutex);
    delete started;
    started = nullptr;
}

}  // namespace host
