// The host's side of gui.h: the plug-in loaded from beside the suite's other
// libraries (the build tree's lib/, an install's lib/kaltrix), by its full
// path: a dlopen by name would search the run path of whoever calls it, and
// under AddressSanitizer that is the sanitizer's library, not the program.
#include "host/session/gui.h"

#include "host/session/terminal_program.h"

#include <dlfcn.h>
#include <unistd.h>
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
    void* library = nullptr;
    for (const char* folder : {"/../lib/kaltrix/", "/../lib/"}) {
        const std::string path = ExecutableDirectory() + folder + kLibrary;
        if (access(path.c_str(), F_OK) == 0) {
            library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            break;
        }
    }
    if (!library) library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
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
