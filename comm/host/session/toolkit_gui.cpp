// libkaltrixgui.so: the host's windows over winlib (gui.h). The toolkit's
// application, the host window and, for a windowed session, the REXX
// control; what the host reaches of the transfer kit's status boxes and of
// the REXX sessions' windows.
#include <QApplication>
#include <QObject>
#include <QThread>
#include <QWidget>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/scripts/comm_rexx_control.h"
#include "host/session/gui.h"
#include "host/session/host_log.h"
#include "host/session/host_window.h"
#include "host/session/settings_command.h"
#include "rexx/rexx_session_base.h"
#include "window/application.h"
#include "window/desktop_identity.h"
#include "window/dispatcher.h"
#include "window/message_queue.h"
#include "xfer/xferstat/status_box.h"
#include "xfer/xferstat/status_observer.h"

namespace host {

namespace {

// The REXX control lives on the toolkit's thread. A notice or a pop-up menu
// of the control holds a loop of the toolkit's within one of the control's
// handlers; ending the control there would pull it from under that handler.
// So such windows are closed first, and the control goes from the toolkit's
// own loop; one that will not close is left to the process's end.
class RexxControlWindows final : public ScriptWindows {
public:
    RexxControlWindows(ScriptSet& scripts, const std::string& directory, HostLog& log) : log_(log) {
        winlib::OnGui([&] { control_ = std::make_unique<CommRexxControl>(scripts, directory); });
    }
    ~RexxControlWindows() override {
        constexpr auto Patience = std::chrono::seconds(3);
        auto end = std::chrono::steady_clock::now() + Patience;
        while (control_) {
            bool outermost = winlib::OnGui([this] {
                if (QThread::currentThread()->loopLevel() <= 1) {
                    control_.reset();
                    return true;
                }
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                else if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return false;
            });
            if (outermost) return;
            if (std::chrono::steady_clock::now() >= end) {
                log_.Write("the REXX control did not close its windows; it is left to the end");
                [[maybe_unused]] CommRexxControl* left = control_.release();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Show() override { control_->Show(); }
    void StartWithArgument(const std::string& path, const std::string& argument) override {
        control_->StartWithArgument(path, argument);
    }
    void RunMacro(std::string source) override { control_->RunMacro(std::move(source)); }

private:
    HostLog& log_;
    std::unique_ptr<CommRexxControl> control_;
};

class ToolkitGui final : public Gui {
public:
    explicit ToolkitGui(bool onThisThread) {
        // The toolkit's own warnings would land on the user's screen, which
        // the terminal program owns, or say nothing the user can act on.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        if (onThisThread) {
            Make();
            return;
        }
        thread_ = std::thread([this] {
            // Qt's platform plugins make objects of this thread that only the
            // process's exit handlers destroy, after the thread has ended,
            // and the thread's data goes with the last object of the thread.
            // This one stays to the end, so that data is still there for them
            // (without it, freeing the windows' widgets at the application's
            // end left the plugins' objects a freed block, and kaltrix
            // aborted as it exited).
            static QObject* const threadDataKeeper = new QObject;
            static_cast<void>(threadDataKeeper);
            Make();
            {
                std::lock_guard lock(mutex_);
                ready_ = true;
            }
            madeOrEnded_.notify_all();
            application_->Run();
            hostWindow_.reset();
            winlib::theApplication = nullptr;
            application_.reset();
        });
        std::unique_lock lock(mutex_);
        madeOrEnded_.wait(lock, [this] { return ready_; });
    }
    ~ToolkitGui() override {
        if (thread_.joinable()) {
            application_->MainQueue().Quit();
            thread_.join();
            return;
        }
        hostWindow_.reset();
        winlib::theApplication = nullptr;
        application_.reset();
    }

    bool OnDisplay() override { return onDisplay_; }
    unsigned long HostWindow() override { return hostWindow_->Window(); }
    int TakeSetupChanges() override { return hostWindow_->TakeSetupChanges(); }
    void SetTransfer(std::shared_ptr<TransferReport> report) override { hostWindow_->SetTransfer(std::move(report)); }
    void SetOwnerWindow(std::uint32_t window) override { winlib::SetOwnerWindow(window); }
    void RunWithStatusObserver(StatusObserver* observer, const std::function<void()>& body) override {
        winlib::MessageQueue queue;
        SetThreadStatusObserver(observer);
        body();
        SetThreadStatusObserver(nullptr);
    }
    void PressButton(StatusBox& box) override { box.PressButton(); }
    std::unique_ptr<ScriptWindows> MakeScriptWindows(ScriptSet& scripts, const std::string& directory,
                                                     HostLog& log) override {
        return std::make_unique<RexxControlWindows>(scripts, directory, log);
    }
    void ScriptRunning() override {
        if (rexx::RexxSessionBase* session = rexx::RexxSessionBase::Current()) session->ScriptRunning();
    }
    int RunSettings(const Options& options) override {
        return host::RunSettings(options, *application_, *hostWindow_);
    }

private:
    void Make() {
        application_ = std::make_unique<winlib::Application>();
        winlib::theApplication = application_.get();
        onDisplay_ = application_->OnDisplay();
        hostWindow_ = std::make_unique<host::HostWindow>(onDisplay_);
    }

    std::unique_ptr<winlib::Application> application_;
    std::unique_ptr<host::HostWindow> hostWindow_;
    bool onDisplay_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable madeOrEnded_;
    bool ready_ = false;
};

}  // namespace

}  // namespace host

extern "C" __attribute__((visibility("default"))) host::Gui* KaltrixStartGui(bool onThisThread) {
    return new host::ToolkitGui(onThisThread);
}
