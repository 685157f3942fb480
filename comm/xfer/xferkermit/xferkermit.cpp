// xferkermit: the protocol module that runs Kermit uploads and downloads
// through C-Kermit, one kermit per request, on the line the host hands
// over (kermit -l N).
#include "window/window.h"
#include "xfer/external/module_info.h"
#include "xfer/external/path_page.h"
#include "xfer/external/program_path.h"
#include "xfer/external/program_run.h"
#include "xfer/external/request_files.h"
#include "xfer/protocol_module.h"
#include "xfer/xferkermit/kermit_options_page.h"
#include "xfer/xferkermit/kermit_settings.h"

using namespace xfer_external;

extern "C" const char* const ModuleDescription = ProtocolModuleDescription;

namespace {

// Module-wide, from InitModule to unloading.
unsigned long resourceModule = 0;
unsigned long hostWindow = 0;
unsigned long pathPage = 0;
unsigned long optionsPage = 0;
KermitModuleSettings settings;

}  // namespace

extern "C" {

int32_t InitModule(ProtocolModuleInit* init, ProtocolModuleInfo* info) {
    winlib::Initialise();
    if (init == nullptr || info == nullptr) return 1;
    resourceModule = init->resource_module;
    hostWindow = init->host_window;
    FillModuleInfo(*info, kKermitProtocolCount, kKermitProtocolNames, "CKermit");
    settings = KermitModuleSettings::Read(init->profile);
    settings.path = ProgramPath(init->profile, kKermitApplication, kKermitProgram);
    return settings.path.empty() ? 1 : 0;
}

int32_t QueryProtocolAbilities(const char* protocol, ProtocolAbilities* out) {
    const KermitDirection direction = FindKermitProtocol(protocol);
    if (direction == KermitDirection::Unknown || out == nullptr) return 1;
    *out = KermitAbilities(direction);
    return 0;
}

int32_t CreatePages(unsigned long* pages, unsigned long parent, unsigned long owner) {
    if (pages == nullptr) return 1;
    pathPage = CreatePathPage(resourceModule, parent, owner, settings.path);
    optionsPage = CreateKermitOptionsPage(resourceModule, parent, owner, settings.line);
    pages[0] = pathPage;
    pages[1] = optionsPage;
    return pathPage != 0 && optionsPage != 0 ? 0 : 1;
}

int32_t DestroyPages() {
    int changed = 0;
    if (pathPage != 0 && ClosePathPage(pathPage, settings.path)) ++changed;
    if (optionsPage != 0) changed += CloseKermitOptionsPage(optionsPage, settings.line);
    pathPage = optionsPage = 0;
    for (int i = 0; i < changed; ++i) winlib::PostMsg(hostWindow, UM_SETUP_CHANGED, 1, 0);
    return 0;
}

int32_t SaveSetup(unsigned long profile) {
    settings.Write(profile);
    return 0;
}

int32_t ProcessRequest(TransferRequest* request) {
    const KermitDirection direction =
        request != nullptr ? FindKermitProtocol(request->protocol) : KermitDirection::Unknown;
    if (direction == KermitDirection::Unknown) return RequestNotOurs;
    const RequestFiles files = ShortenRequestFiles(FileNamesOf(*request), request->download_dir);
    RunProgramAndWait(
        {.path = settings.path,
         .command_line = KermitCommandLine(direction, request->port_handle, settings.line, files.names),
         .start_directory = files.start_directory,
         .port = static_cast<int>(request->port_handle),
         .log_name = "kermit.log",
         .notify_window = request->notify_window});
    return RequestCompleted;
}

int32_t UnloadModule() { return 0; }

}  // extern "C"
