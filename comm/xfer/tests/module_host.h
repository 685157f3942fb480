// A small host of protocol modules for tests: loads a module with dlopen,
// calls its exports in the order the modules expect (refusing any other
// order, and any use of a module whose InitModule failed), counts the
// UM_SETUP_CHANGED it posts, and runs transfer requests on a thread of its
// own while the calling thread, the GUI thread, delivers window messages.
#pragma once

#include "window/window.h"
#include "xfer/protocol_module.h"
#include "xfer/xferstat/status_observer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xfer_test {

// The build tree's module directory.
std::string ModulePath(const std::string& name);

// The modules that run an outside program, by their application in the
// profile and the program they run.
struct ProgramModuleCase {
    const char* name;
    const char* module;
    const char* application;
    const char* program;
};
inline constexpr ProgramModuleCase kProgramModules[] = {
    {"M2zmodem", "xferm2z.so", "M2Zmodem", "m2zmodem"},
    {"CKermit", "xferkermit.so", "CKermit", "kermit"},
};

// What a module tells the host's report of a transfer: its file lines and
// its message lines, one a line.
class ReportedLines : public StatusObserver {
public:
    void TransferStarted(StatusBox&) override {}
    void FileStarted(const char*, const char*, uint32_t) override {}
    void Progress(const TransferProgress&) override {}
    void FileLine(const char* text, FileOutcome) override;
    void MessageLine(const char* text) override;
    void TransferEnded(int) override {}
    std::string Files();
    std::string Messages();

private:
    std::mutex mutex_;
    std::string files_;
    std::string messages_;
};

class ModuleHost {
public:
    static constexpr int32_t kRefused = -100;  // the call is out of order

    // Loads the module; Loaded() tells whether every export was found.
    explicit ModuleHost(const std::string& path);
    // UnloadModule (after a successful InitModule), then the library is closed.
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    bool Loaded() const { return exportsOk_; }
    const std::string& LoadError() const { return error_; }
    // The module's description text, or "" when it carries none.
    std::string Description() const;

    int32_t Init(unsigned long profile);
    const ProtocolModuleInfo& Info() const { return info_; }
    std::vector<std::string> ProtocolNames() const;
    int32_t Query(const char* protocol, ProtocolAbilities& out);
    int32_t CreatePages(std::vector<unsigned long>& pages);
    int32_t DestroyPages();
    int32_t SaveSetup(unsigned long profile);

    struct Request {
        std::string protocol;
        int port = -1;
        uint32_t bits_per_second = 115200;
        std::vector<std::string> files{};
        const char* download_dir = nullptr;
        bool notify_window = true;  // false: the request names no window
    };
    // ProcessRequest on a thread of the host's, with `observer` registered
    // there; waits at most limit_ms while delivering messages (calling
    // `between` on this thread between deliveries), and kRefused when the
    // module did not return in that time (the thread is then left to end
    // with the test program).
    int32_t Run(const Request& request, int limit_ms, StatusObserver* observer = nullptr,
                const std::function<void()>& between = {});

    int SetupChangedCount() const { return setupChanged_->load(); }

private:
    void* library_ = nullptr;
    bool exportsOk_ = false;
    std::string error_;
    InitModuleFn init_ = nullptr;
    QueryProtocolAbilitiesFn query_ = nullptr;
    CreatePagesFn createPages_ = nullptr;
    DestroyPagesFn destroyPages_ = nullptr;
    SaveSetupFn saveSetup_ = nullptr;
    ProcessRequestFn process_ = nullptr;
    UnloadModuleFn unload_ = nullptr;

    enum class Stage { Loaded, Initialised, PagesOpen, Failed };
    Stage stage_ = Stage::Loaded;
    ProtocolModuleInfo info_{};
    std::shared_ptr<std::atomic<int>> setupChanged_ = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<winlib::BaseWindow> hostWindow_;
};

}  // namespace xfer_test
