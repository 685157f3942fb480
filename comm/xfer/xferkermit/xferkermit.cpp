// xferkermit: the protocol module that runs Kermit uploads and downloads
// through C-Kermit, one kermit per request, on the line the host hands
// over (kermit -l N).
#include <memory>
#include <optional>

#include "xfer/external/kermit_progress.h"
#include "xfer/external/program_module.h"
#include "xfer/xferkermit/kermit_options_page.h"
#include "xfer/xferkermit/kermit_settings.h"

using namespace xfer_external;

// A const object at namespace scope has internal linkage by default, so the extern is what makes
// this name visible outside the source file.
extern "C" const char* const ModuleDescription = ProtocolModuleDescription;

namespace {

// The compile-time description of C-Kermit that ProgramModule is instantiated with. It holds no
// state, since every member is static or a type, and M2zmodem offers the same member names for its
// own program, so a renamed member or changed signature breaks the match with the template.
struct Kermit {
    using Settings = KermitModuleSettings;
    using Protocol = KermitDirection;
    static constexpr uint16_t kProtocolCount = kKermitProtocolCount;
    static constexpr const char* const* kProtocolNames = kKermitProtocolNames;
    static constexpr const char* kDisplayName = "CKermit";
    static constexpr const char* kApplication = kKermitApplication;
    static constexpr const char* kProgram = kKermitProgram;
    static constexpr const char* kLogName = "kermit.log";

    // Turns the Unknown value into an empty optional, so the other functions here are meant to
    // receive only a real direction.
    static std::optional<Protocol> Find(const char* name) {
        KermitDirection direction = FindKermitProtocol(name);
        return direction == KermitDirection::Unknown ? std::nullopt : std::optional(direction);
    }
    static ProtocolAbilities Abilities(Protocol direction) { return KermitAbilities(direction); }
    static std::string CommandLine(Protocol direction, const TransferRequest& request, const KermitSettings& line,
                                   const std::vector<std::string>& names) {
        // Besides the port handle, the command line takes what KermitLineOf draws from the
        // request, so the outcome depends on the line as well as on the settings.
        return KermitCommandLine(direction, request.port_handle, line, names, KermitLineOf(request));
    }
    static unsigned long CreateOptionsPage(unsigned long module, unsigned long parent, unsigned long owner,
                                           const KermitSettings& line) {
        return CreateKermitOptionsPage(module, parent, owner, line);
    }
    static int CloseOptionsPage(unsigned long page, KermitSettings& line) {
        return CloseKermitOptionsPage(page, line);
    }
    // C-Kermit has no such setting: a name that is taken gets a fresh one.
    static bool SkipsExisting(const KermitSettings&) { return false; }
    // Each call makes a new reader, which the caller owns; the observer is handed on as a plain
    // pointer.
    static std::unique_ptr<ProgressReader> Progress(StatusObserver* observer) {
        return std::make_unique<KermitProgress>(observer);
    }
    static std::string Commands(Protocol direction) { return KermitCommandFile(direction); }
};

using Module = ProgramModule<Kermit>;

}  // namespace

// Module is an alias inside the unnamed namespace and so local to this source, which lets each
// protocol module use the same name for its own instantiation.
KALTRIX_PROGRAM_MODULE_EXPORTS(Module)
