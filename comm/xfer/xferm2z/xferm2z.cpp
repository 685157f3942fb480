// xferm2z: the protocol module that runs X-, Y- and Zmodem through the
// m2zmodem adapter (and so lrzsz), one program per request, on the line the
// host hands over.
#include <memory>
#include <optional>

#include "xfer/external/lrzsz_progress.h"
#include "xfer/external/program_module.h"
#include "xfer/xferm2z/m2z_options_page.h"
#include "xfer/xferm2z/m2z_settings.h"

using namespace xfer_external;

// The extern gives this const object external linkage, which it would not have by default.
extern "C" const char* const ModuleDescription = ProtocolModuleDescription;

namespace {

// The compile-time description of m2zmodem for ProgramModule, with the same member names as the
// Kermit module's struct. A protocol is passed around as a plain index, which Find produces and
// the other functions use again.
struct M2zmodem {
    using Settings = M2zModuleSettings;
    using Protocol = int;  // an index of kM2zProtocols
    static constexpr uint16_t kProtocolCount = kM2zProtocolCount;
    static constexpr const char* const* kProtocolNames = kM2zProtocolNames;
    static constexpr const char* kDisplayName = "M2zmodem";
    static constexpr const char* kApplication = kM2zApplication;
    static constexpr const char* kProgram = kM2zProgram;
    static constexpr const char* kLogName = "m2zmodem.log";

    // Zero is a valid index, so only a negative result means that the name is unknown.
    static std::optional<Protocol> Find(const char* name) {
        int index = FindM2zProtocol(name);
        return index < 0 ? std::nullopt : std::optional(index);
    }
    // The index goes into the table unchecked and must therefore be one that Find returned.
    static ProtocolAbilities Abilities(Protocol index) { return M2zAbilities(kM2zProtocols[index]); }
    // lrzsz's protocols are the same on every line.
    static std::string CommandLine(Protocol index, const TransferRequest& request, const M2zSettings& line,
                                   const std::vector<std::string>& names) {
        // Unlike the Kermit version, this passes on only the port handle from the request.
        return M2zCommandLine(index, request.port_handle, line, names);
    }
    static unsigned long CreateOptionsPage(unsigned long module, unsigned long parent, unsigned long owner,
                                           const M2zSettings& line) {
        return CreateM2zOptionsPage(module, parent, owner, line);
    }
    static int CloseOptionsPage(unsigned long page, M2zSettings& line) {
        return CloseM2zOptionsPage(page, line);
    }
    // Depends on a single option bit, so the answer follows the settings given and not the
    // protocol.
    static bool SkipsExisting(const M2zSettings& line) { return (line.flags & kM2zSkipExisting) != 0; }
    // Makes a new reader for each call and gives its ownership to the caller.
    static std::unique_ptr<ProgressReader> Progress(StatusObserver* observer) {
        return std::make_unique<LrzszProgress>(observer);
    }
    // Always empty, whatever the protocol: the settings reach this program through CommandLine
    // alone.
    static std::string Commands(Protocol) { return ""; }
};

using Module = ProgramModule<M2zmodem>;

}  // namespace

// Stands outside the unnamed namespace, because names declared inside it have internal linkage.
KALTRIX_PROGRAM_MODULE_EXPORTS(Module)
