// The seven exports of a protocol module that runs an outside program, once
// for every such module. A module supplies a description of its program:
//
//   struct Program {
//       using Settings = ...;    // line (the program's options), Read, Write
//       using Protocol = ...;    // what Find returns for one of the module's names
//       static constexpr uint16_t kProtocolCount; static const char* const* kProtocolNames;
//       static constexpr const char* kDisplayName, kApplication, kProgram, kLogName;
//       static std::optional<Protocol> Find(const char* name);
//       static ProtocolAbilities Abilities(Protocol);
//       static std::string CommandLine(Protocol, const TransferRequest&, const Settings::Line&, names);
//       static unsigned long CreateOptionsPage(module, parent, owner, const Settings::Line&);
//       static int CloseOptionsPage(unsigned long page, Settings::Line&);  // settings changed
//       static bool SkipsExisting(const Settings::Line&);  // a download drops a file whose name is taken
//       // What reads the program's progress off its output into the status observer.
//       static std::unique_ptr<ProgressReader> Progress(StatusObserver*);
//       static std::string Commands(Protocol);  // what it reads first as a command file; empty: none
//   };
//
// and its exports forward to ProgramModule<Program>. The state is module-wide,
// from InitModule to unloading, as the host's calling order expects. A
// download whose sender names the files runs the program in an
// IncomingDirectory and then moves what arrived into the download
// directory, each file told to the host's report.
#pragma once

#include "window/window.h"
#include "xfer/external/incoming_directory.h"
#include "xfer/external/path_page.h"
#include "xfer/external/program_path.h"
#include "xfer/external/program_run.h"
#include "xfer/external/request_files.h"
#include "xfer/protocol_module.h"
#include "xfer/xferstat/status_observer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xfer_external {

inline constexpr uint16_t kExternalPageCount = 2;  // the path page and the options page

template <class Program>
class ProgramModule {
public:
    static int32_t InitModule(ProtocolModuleInit* init, ProtocolModuleInfo* info) {
        winlib::Initialise();
        if (init == nullptr || info == nullptr) return 1;
        resourceModule_ = init->resource_module;
        hostWindow_ = init->host_window;
        FillModuleInfo(*info, Program::kProtocolCount, Program::kProtocolNames, kExternalPageCount,
                       Program::kDisplayName);
        settings_ = Program::Settings::Read(init->profile);
        program_.Read(init->profile);
        return program_.Path().empty() ? 1 : 0;
    }

    static int32_t QueryProtocolAbilities(const char* name, ProtocolAbilities* out) {
        auto protocol = Program::Find(name);
        if (!protocol || out == nullptr) return 1;
        *out = Program::Abilities(*protocol);
        return 0;
    }

    static int32_t CreatePages(unsigned long* pages, unsigned long parent, unsigned long owner) {
        if (pages == nullptr) return 1;
        pathPage_ = CreatePathPage(resourceModule_, parent, owner, program_.Path());
        optionsPage_ = Program::CreateOptionsPage(resourceModule_, parent, owner, settings_.line);
        pages[0] = pathPage_;
        pages[1] = optionsPage_;
        return pathPage_ != 0 && optionsPage_ != 0 ? 0 : 1;
    }

    static int32_t DestroyPages() {
        int changed = 0;
        if (std::string path = program_.Path(); pathPage_ != 0 && ClosePathPage(pathPage_, path)) {
            program_.Choose(path);
            ++changed;
        }
        if (optionsPage_ != 0) changed += Program::CloseOptionsPage(optionsPage_, settings_.line);
        pathPage_ = optionsPage_ = 0;
        for (int i = 0; i < changed; ++i) winlib::PostMsg(hostWindow_, UM_SETUP_CHANGED, 1, 0);
        return 0;
    }

    static int32_t SaveSetup(unsigned long profile) {
        settings_.Write(profile);
        program_.Write(profile);
        return 0;
    }

    static int32_t ProcessRequest(TransferRequest* request) {
        auto protocol = request != nullptr ? Program::Find(request->protocol) : std::nullopt;
        if (!protocol) return RequestNotOurs;
        if (!program_.Refusal().empty()) return Refuse(program_.Refusal());
        const RequestFiles files = ShortenRequestFiles(FileNamesOf(*request), request->download_dir);
        const ProtocolAbilities abilities = Program::Abilities(*protocol);
        std::optional<IncomingDirectory> incoming;
        if (abilities.is_receive && abilities.names_from_sender) {
            if (request->download_dir == nullptr) return Refuse("no download directory is given");
            incoming.emplace(request->download_dir);
            if (!incoming->Made()) return Refuse(incoming->Error());
        }
        const std::unique_ptr<ProgressReader> progress = Program::Progress(ThreadStatusObserver());
        RunProgramAndWait({.path = program_.Path(),
                           .command_line = Program::CommandLine(*protocol, *request, settings_.line, files.names),
                           .start_directory = incoming ? incoming->Path() : files.start_directory,
                           .port = static_cast<int>(request->port_handle),
                           .title = Program::kDisplayName,
                           .log_name = Program::kLogName,
                           .notify_window = request->notify_window,
                           .progress = progress.get(),
                           .commands = Program::Commands(*protocol)});
        if (incoming) Report(incoming->Deliver(Program::SkipsExisting(settings_.line)));
        if (progress != nullptr && !progress->Failure().empty())
            return Refuse(std::string(Program::kDisplayName) + ": " + progress->Failure());
        return RequestCompleted;
    }

    static int32_t UnloadModule() { return 0; }

private:
    // The reason goes to the host's transfer report; nothing runs.
    static int32_t Refuse(const std::string& reason) {
        if (StatusObserver* observer = ThreadStatusObserver()) observer->MessageLine(reason.c_str());
        return RequestFailed;
    }
    static void Report(const std::vector<IncomingDirectory::File>& files) {
        StatusObserver* observer = ThreadStatusObserver();
        for (const IncomingDirectory::File& file : files) {
            const FileOutcome outcome =
                file.outcome == IncomingDirectory::Outcome::Delivered ? FileOutcome::Done
                : file.outcome == IncomingDirectory::Outcome::Skipped ? FileOutcome::Skipped
                                                                      : FileOutcome::Failed;
            if (observer != nullptr) observer->FileLine(file.Line().c_str(), outcome);
        }
    }

    static inline unsigned long resourceModule_ = 0;
    static inline unsigned long hostWindow_ = 0;
    static inline unsigned long pathPage_ = 0;
    static inline unsigned long optionsPage_ = 0;
    static inline typename Program::Settings settings_{};
    static inline ProgramPath program_{Program::kApplication, Program::kProgram};
};

}  // namespace xfer_external

// The seven exports of a module built on ProgramModule, under the names the
// host looks up; used once, at file scope, in the module's own source.
#define KALTRIX_PROGRAM_MODULE_EXPORTS(ModuleType)                                                   \
    extern "C" {                                                                                     \
    int32_t InitModule(ProtocolModuleInit* init, ProtocolModuleInfo* info) {                         \
        return ModuleType::InitModule(init, info);                                                   \
    }                                                                                                \
    int32_t QueryProtocolAbilities(const char* protocol, ProtocolAbilities* out) {                   \
        return ModuleType::QueryProtocolAbilities(protocol, out);                                    \
    }                                                                                                \
    int32_t CreatePages(unsigned long* pages, unsigned long parent, unsigned long owner) {           \
        return ModuleType::CreatePages(pages, parent, owner);                                        \
    }                                                                                                \
    int32_t DestroyPages() { return ModuleType::DestroyPages(); }                                    \
    int32_t SaveSetup(unsigned long profile) { return ModuleType::SaveSetup(profile); }              \
    int32_t ProcessRequest(TransferRequest* request) { return ModuleType::ProcessRequest(request); } \
    int32_t UnloadModule() { return ModuleType::UnloadModule(); }                                    \
    }
