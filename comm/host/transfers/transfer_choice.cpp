/*
 * Filters the loaded protocols by direction for the user to choose from, then turns the chosen
 * name and files into a plan or a one-line reason for refusal. The plan's direction comes from the
 * protocol's own is_receive ability. Its protocol pointer leads into the module list, so a plan
 * must not outlive that list or a change to it.
 */
#include "host/transfers/transfer_choice.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace host {

namespace {

bool Offered(const ProtocolAbilities& abilities, std::uint32_t direction) {
    // Any direction other than TRANSFER_DOWNLOAD counts as an upload.
    return direction == TRANSFER_DOWNLOAD ? abilities.is_receive != 0 : abilities.is_send != 0;
}

std::string FullName(const std::string& name, const std::string& directory) {
    // With directory /srv/up, a.bin becomes /srv/up/a.bin, while /tmp/a.bin stays as it is.
    if (name.empty() || name.front() == '/' || directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

std::vector<OfferedProtocol> OfferedProtocols(const ProtocolModules& modules, std::uint32_t direction,
                                              const std::string& defaultName) {
    std::vector<OfferedProtocol> offered;
    for (const ProtocolModules::Protocol& p : modules.Protocols()) {
        if (!Offered(p.abilities, direction)) continue;
        std::uint32_t flags = p.name == defaultName ? PROTOCOL_DEFAULT : 0;
        if (p.abilities.is_receive && p.abilities.names_from_sender) flags |= PROTOCOL_NAMES_FROM_SENDER;
        offered.push_back({p.name, flags});
    }
    return offered;
}

std::variant<PlannedTransfer, std::string> PlanTransfer(const ProtocolModules& modules,
                                                        const transfer_records::TransferStartRecord& request,
                                                        const std::string& uploadDirectory,
                                                        const std::string& downloadDirectory) {
    const ProtocolModules::Protocol* protocol = modules.Find(request.protocol);
    if (protocol == nullptr) return "no loaded module offers " + request.protocol;
    PlannedTransfer plan{protocol, {}};
    bool receiving = protocol->abilities.is_receive != 0;
    // The plan's file list stays empty here, and names given in the request are ignored.
    if (receiving && protocol->abilities.names_from_sender) return plan;  // the sender names them
    if (request.files.empty())
        return std::string(receiving ? "no file named to receive into" : "no file to send");
    for (const std::string& name : request.files) {
        if (name.empty()) return std::string("an empty file name");
        std::string full = FullName(name, receiving ? downloadDirectory : uploadDirectory);
        if (!receiving) {
            struct stat st {};
            // stat follows symbolic links, so a link to a regular file can be sent.
            if (stat(full.c_str(), &st) != 0) return "cannot send " + full + ": " + strerror(errno);
            if (!S_ISREG(st.st_mode)) return "cannot send " + full + ": not a regular file";
        }
        plan.files.push_back(std::move(full));
        // Later names are dropped unchecked, even empty ones.
        if (receiving) break;  // the host names one file
    }
    return plan;
}

}  // namespace host
