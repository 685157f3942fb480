// xferint: the protocol module that runs X-, Y- and Zmodem through the
// transfer kit, with a status window per transfer and three settings.
#include "corelib/com_port.h"
#include "giomt/giomt.h"
#include "window/window.h"
#include "xfer/protocol_module.h"
#include "xfer/xferint/internal_settings.h"
#include "xfer/xferint/protocol_table.h"
#include "xfer/xferint/transfer_box.h"
#include "xfer/xferint/xfer_status_callback.h"

#include <memory>
#include <string>

extern "C" const char* const ModuleDescription = ProtocolModuleDescription;

namespace {

constexpr uint32_t kPriorityRegular = 2;

// Module-wide, from InitModule to unloading.
unsigned long resourceModule = 0;
unsigned long hostWindow = 0;
InternalSettings settings;
unsigned long settingsPage = 0;

// The receive directory: the host's, ending in '/', or empty for the current one.
std::string ReceiveDirectory(const char* download_dir) {
    std::string directory = download_dir != nullptr ? download_dir : "";
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

bool KitSucceeded(Engine engine, int result) {
    if (result < 0) return false;  // could not be set up
    return IsZmodem(engine) ? result != 0 : result == 0;
}

// Sets the line's read time-out processing for the length of the transfer.
class ReadModeScope {
public:
    explicit ReadModeScope(uint32_t port) : port_(port) { Set(DCB_READ_WAIT); }
    ~ReadModeScope() { Set(DCB_READ_NORMAL); }
    ReadModeScope(const ReadModeScope&) = delete;
    ReadModeScope& operator=(const ReadModeScope&) = delete;

private:
    void Set(unsigned char mode) {
        port_.GetPortDCB();
        if (port_.rc != 0) return;
        port_.dcb.timeoutFlags = static_cast<uint8_t>((port_.dcb.timeoutFlags & ~DCB_READ_MASK) | mode);
        port_.SetPortDCB();
    }
    ComPort port_;
};

bool RequestCarriesFiles(const ProtocolRow& row, const TransferRequest& request) {
    bool needs_file = row.engine != Engine::YmodemReceive && row.engine != Engine::ZmodemReceive;
    return !needs_file || (request.file_count > 0 && request.files != nullptr && request.files[0] != nullptr);
}

int32_t RunRequest(const ProtocolRow& row, const TransferRequest& request) {
    if (!RequestCarriesFiles(row, request)) return RequestFailed;
    // The box's window lives on the GUI thread; this thread waits in a queue
    // of its own for the box's quit.
    std::unique_ptr<winlib::MessageQueue> ownQueue;
    if (winlib::MessageQueue::Current() == nullptr) ownQueue = std::make_unique<winlib::MessageQueue>();

    auto box = std::make_unique<TransferBox>();
    if (box->Window() == 0) return RequestFailed;  // nothing would end the loop
    ReadModeScope readMode(request.port_handle);
    XferParams params{request.port_handle, XferStatusCallback,
                      kPriorityRegular,    0,
                      row.options,         KitLineSpeed(request.bits_per_second),
                      box.get(),           0};
    box->params = &params;
    box->request = &request;
    box->settings = settings;
    box->auto_close = settings.auto_close;
    box->engine = row.engine;
    box->zmodem = IsZmodem(row.engine);
    box->accept_drops = row.accepts_drops;
    if (row.engine == Engine::ZmodemReceive && settings.zmodem_resume) params.options |= XferOptionZResume;

    std::string directory = ReceiveDirectory(request.download_dir);
    winlib::SetWindowText(box->Window(), row.title);
    switch (row.engine) {
        case Engine::XmodemReceive:
        case Engine::XmodemSend:
            box->file = request.files[0];
            break;
        case Engine::YmodemReceive:
        case Engine::ZmodemReceive:
            box->file = directory.data();
            break;
        case Engine::YmodemSend:
        case Engine::ZmodemSend:
            box->BuildSendList(request.files, request.file_count);
            break;
    }
    box->worker->Start();
    // Shown without taking the keyboard: the user goes on typing in the
    // terminal, whose Esc aborts the transfer through the host, and the
    // keys are not lost to a window that goes away at the end.
    box->Show(false);
    winlib::MessageQueue::Current()->Run();
    box->worker->Join();
    int32_t outcome = KitSucceeded(row.engine, box->result) ? RequestCompleted : RequestFailed;
    box.reset();
    return outcome;
}

}  // namespace

extern "C" {

int32_t InitModule(ProtocolModuleInit* init, ProtocolModuleInfo* info) {
    winlib::Initialise();
    if (init == nullptr || info == nullptr) return 1;
    resourceModule = init->resource_module;
    hostWindow = init->host_window;
    FillModuleInfo(*info, kProtocolCount, kProtocolNames, 1, "Internal Protocols");
    settings = InternalSettings::Read(init->profile);
    return 0;
}

int32_t QueryProtocolAbilities(const char* protocol, ProtocolAbilities* out) {
    const ProtocolRow* row = FindProtocol(protocol);
    if (row == nullptr || out == nullptr) return 1;
    *out = AbilitiesOf(row->engine, *out);
    return 0;
}

int32_t CreatePages(unsigned long* pages, unsigned long parent, unsigned long owner) {
    if (pages == nullptr) return 1;
    settingsPage = SettingsPage::Create(resourceModule, parent, owner, settings);
    pages[0] = settingsPage;
    return settingsPage != 0 ? 0 : 1;
}

int32_t DestroyPages() {
    if (settingsPage == 0) return 0;
    int changed = 0;
    settings = SettingsPage::Close(settingsPage, settings, changed);
    settingsPage = 0;
    for (int i = 0; i < changed; ++i) winlib::PostMsg(hostWindow, UM_SETUP_CHANGED, 1, 0);
    return 0;
}

int32_t SaveSetup(unsigned long profile) {
    settings.Write(profile);
    return 0;
}

int32_t ProcessRequest(TransferRequest* request) {
    const ProtocolRow* row = request != nullptr ? FindProtocol(request->protocol) : nullptr;
    if (row == nullptr) return RequestNotOurs;
    return RunRequest(*row, *request);
}

int32_t UnloadModule() { return 0; }

}  // extern "C"
