/*
 * Drives one protocol module through its life for a test and plays the window it reports to. The
 * stage starts as Loaded, and a call that does not fit it gets kRefused without reaching the
 * module. Init moves it to Initialised or Failed; opening and closing the pages moves it to
 * PagesOpen and back. A transfer runs on a second thread while the calling one keeps delivering
 * events, since the module's messages to the window are handled there.
 */
#include "module_host.h"

#include "corelib/resource.h"
#include "xfer/program_end/program_end_watch.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace xfer_test {
namespace {

// The host's window: counts what the module posts to it, and answers an
// outside program's start as kaltrix does.
class HostWindow : public winlib::BaseWindow {
public:
    explicit HostWindow(std::shared_ptr<std::atomic<int>> setup_changed)
        : BaseWindow("TestModuleHost", 0, winlib::HWND_DESKTOP),
          setupChanged_(std::move(setup_changed)),
          handler_(this, &HostWindow::Handler) {
        RegisterOnce();
        CreateOwnWindow({.cx = 10, .cy = 10});
        InstallHandler(&handler_);
    }

private:
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& pass_on) {
        if (m.msg == UM_SETUP_CHANGED && m.mp1 == 1 && m.mp2 == 0) {
            ++*setupChanged_;
            return 0;
        }
        if (m.msg == UM_PROGRAM_STARTED) {
            // Returns at once, so events go on being delivered while the program runs; the module
            // learns of its end through the semaphore.
            xfer_host::WatchProgramEnd(static_cast<pid_t>(m.mp1), static_cast<unsigned long>(m.mp2));
            return 0;
        }
        pass_on = winlib::PassOnNext | winlib::PassOnDefault;
        return 0;
    }
    std::shared_ptr<std::atomic<int>> setupChanged_;
    winlib::WinEventHandler handler_;
};

template <class Fn>
bool Resolve(void* library, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr) error += std::string("missing export ") + name + "; ";
    return fn != nullptr;
}

}  // namespace

std::string ModulePath(const std::string& name) {
    return std::string(KALTRIX_BIN_DIR) + "/../lib/kaltrix/modules/" + name;
}

void ReportedLines::FileLine(const char* text, FileOutcome) {
    std::lock_guard lock(mutex_);
    files_ += std::string(text) + "\n";
}

void ReportedLines::MessageLine(const char* text) {
    std::lock_guard lock(mutex_);
    messages_ += std::string(text) + "\n";
}

std::string ReportedLines::Files() {
    // The caller's copy is made before the lock is released, as a transfer's thread may be adding
    // lines meanwhile.
    std::lock_guard lock(mutex_);
    return files_;
}

std::string ReportedLines::Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
}

ModuleHost::ModuleHost(const std::string& path) {
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        error_ = dlerror();
        return;
    }
    // `&=` does not short-circuit as && would: every lookup runs even after a failure, so error_
    // names all the missing exports.
    bool ok = Resolve(library_, InitModuleName, init_, error_);
    ok &= Resolve(library_, QueryProtocolAbilitiesName, query_, error_);
    ok &= Resolve(library_, CreatePagesName, createPages_, error_);
    ok &= Resolve(library_, DestroyPagesName, destroyPages_, error_);
    ok &= Resolve(library_, SaveSetupName, saveSetup_, error_);
    ok &= Resolve(library_, ProcessRequestName, process_, error_);
    ok &= Resolve(library_, UnloadModuleName, unload_, error_);
    exportsOk_ = ok;
}

ModuleHost::~ModuleHost() {
    // Puts the stage back to Initialised, so the next line also unloads a module whose pages were
    // still open. A Failed one is only closed.
    if (stage_ == Stage::PagesOpen) DestroyPages();
    if (stage_ == Stage::Initialised) unload_();
    hostWindow_.reset();
    if (library_ != nullptr) dlclose(library_);
}

std::string ModuleHost::Description() const {
    if (library_ == nullptr) return "";
    // dlsym gives the address of the module's pointer variable, not of the text, so it takes one
    // more dereference to reach the string.
    auto* text = static_cast<const char* const*>(dlsym(library_, ModuleDescriptionName));
    return text != nullptr && *text != nullptr ? *text : "";
}

int32_t ModuleHost::Init(unsigned long profile) {
    if (!exportsOk_ || stage_ != Stage::Loaded) return kRefused;
    if (!hostWindow_) hostWindow_ = std::make_unique<HostWindow>(setupChanged_);
    unsigned long module = 0;
    corelib::ModuleFromDlHandle(library_, &module);
    ProtocolModuleInit init{0, profile, module, hostWindow_->Window()};
    int32_t result = init_(&init, &info_);
    stage_ = result == 0 ? Stage::Initialised : Stage::Failed;
    return result;
}

std::vector<std::string> ModuleHost::ProtocolNames() const {
    std::vector<std::string> names;
    // Without a successful Init the list stays empty, as info_ is not to be relied on then.
    for (unsigned i = 0; stage_ != Stage::Loaded && stage_ != Stage::Failed && i < info_.protocol_count; ++i)
        names.push_back(info_.protocol_names[i]);
    return names;
}

int32_t ModuleHost::Query(const char* protocol, ProtocolAbilities& out) {
    if (stage_ != Stage::Initialised && stage_ != Stage::PagesOpen) return kRefused;
    return query_(protocol, &out);
}

int32_t ModuleHost::CreatePages(std::vector<unsigned long>& pages) {
    if (stage_ != Stage::Initialised) return kRefused;
    pages.assign(info_.page_count, 0);
    int32_t result = createPages_(pages.data(), winlib::HWND_DESKTOP, hostWindow_->Window());
    if (result == 0) stage_ = Stage::PagesOpen;
    return result;
}

int32_t ModuleHost::DestroyPages() {
    if (stage_ != Stage::PagesOpen) return kRefused;
    // Set back whatever the module answers, so the pages can be created anew and the destructor
    // does not destroy them a second time.
    stage_ = Stage::Initialised;
    return destroyPages_();
}

int32_t ModuleHost::SaveSetup(unsigned long profile) {
    if (stage_ != Stage::Initialised) return kRefused;
    return saveSetup_(profile);
}

int32_t ModuleHost::Run(const Request& request, int limit_ms, StatusObserver* observer,
                        const std::function<void()>& between) {
    if (stage_ != Stage::Initialised) return kRefused;
    // Shared ownership, because after a timeout the thread may still use these once Run has
    // returned. `names` points into the strings of `files`, which must not change from here on.
    auto files = std::make_shared<std::vector<std::string>>(request.files);
    auto names = std::make_shared<std::vector<char*>>();
    for (std::string& file : *files) names->push_back(file.data());
    auto protocol = std::make_shared<std::string>(request.protocol);
    // The line kind is 0 (LINE_KIND_NOT_SAID), so a module has to treat the line as a serial one.
    auto transfer = std::make_shared<TransferRequest>(
        TransferRequest{static_cast<uint32_t>(request.port), request.bits_per_second, protocol->c_str(),
                        static_cast<uint16_t>(names->size()), 0, names->data(), nullptr, request.download_dir,
                        request.notify_window ? hostWindow_->Window() : 0, nullptr, nullptr});
    // The caller's thread ends only once its queue is gone, which takes the
    // GUI thread: it is waited for while messages are delivered.
    auto result = std::make_shared<std::atomic<int32_t>>(kRefused);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // [=] captures only what the body names: the (void) lines are what keeps `files` and `names`
    // alive behind the raw pointers in the request. process_ is copied so that the thread does not
    // go through `this`.
    std::thread caller([=, process = process_] {
        {
            // The inner block destroys the queue before *finished is set, so the join below no
            // longer depends on this thread delivering messages.
            winlib::MessageQueue queue;
            SetThreadStatusObserver(observer);
            *result = process(transfer.get());
            SetThreadStatusObserver(nullptr);
        }
        (void)files;
        (void)names;
        *finished = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!*finished) {
        if (std::chrono::steady_clock::now() > until) {
            // Destroying a std::thread that is still joinable would terminate the test program.
            caller.detach();
            return kRefused;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (between) between();
        QThread::msleep(1);
    }
    caller.join();
    return *result;
}

}  // namespace xfer_test
