// xferkermit: the protocol module that runs Kermit uploads and downloads
// through C-Kermit, one kermit per request, on the line the host hands
// over (kermit -l N).
#include "window/window.h"
#include "xfer/external/module_info.h"
#include "xfer/external/program_path.h"
#include "xfer/external/program_run.h"
#include "xfer/external/request_files.h"
#include "xfer/protocol_module.h"
#include "xfer/xferkermit/kermit_settings.h"

using namespace xfer_external;

extern "C" const char* const ModuleDescription = ProtocolModuleDescription;

namespace {

// Module-wide, from InitModule to unloading.
KermitModuleSettings settings;

}  // namespace

extern "C" {

int32_t InitModule(ProtocolModuleInit* init, ProtocolModuleInfo* info) {
    winlib::Initialise();
    if (init == nullptr || info == nullptr) return 1;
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

int32_t CreatePages(unsigned long*, unsigned long, unsigned long) { return 1; }

int32_t DestroyPages() { return 0; }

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
