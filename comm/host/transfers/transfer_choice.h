// What the user may choose for a transfer and how the choice becomes a
// module's request: the protocols of one direction offered to the terminal,
// and a terminal's TM_START_TRANSFER checked and resolved to full names.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/transfers/protocol_modules.h"
#include "shared/transfer_records.h"

namespace host {

struct OfferedProtocol {
    std::string name;
    std::uint32_t flags = 0;  // PROTOCOL_* of term_messages.h
};

// The loaded protocols of that direction (TRANSFER_UPLOAD or
// TRANSFER_DOWNLOAD), in load order; `defaultName` is flagged.
std::vector<OfferedProtocol> OfferedProtocols(const ProtocolModules& modules, std::uint32_t direction,
                                              const std::string& defaultName);

struct PlannedTransfer {
    const ProtocolModules::Protocol* protocol;
    std::vector<std::string> files;  // full names
};

// Resolves a request against the loaded protocols: relative names start in
// `uploadDirectory` for a send and in `downloadDirectory` for a receive.
// The text says why a request cannot be done.
std::variant<PlannedTransfer, std::string> PlanTransfer(const ProtocolModules& modules,
                                                        const transfer_records::TransferStartRecord& request,
                                                        const std::string& uploadDirectory,
                                                        const std::string& downloadDirectory);

}  // namespace host
