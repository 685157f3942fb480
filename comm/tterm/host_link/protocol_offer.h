// The protocols the host offers for a transfer the user asked for: its
// TM_PROTOCOL records, one per protocol, gathered until TM_PROTOCOLS_END
// closes the list with the directory that file names start in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/term_messages.h"

struct OfferedProtocol {
    std::string name;
    std::uint32_t flags = 0;  // PROTOCOL_*

    bool IsDefault() const { return (flags & PROTOCOL_DEFAULT) != 0; }
    // A receive whose sender names the files: no names to ask for.
    bool NamesFromSender() const { return (flags & PROTOCOL_NAMES_FROM_SENDER) != 0; }
};

struct ProtocolOffer {
    std::uint32_t direction = 0;  // TRANSFER_UPLOAD or TRANSFER_DOWNLOAD
    std::vector<OfferedProtocol> protocols;
    std::string directory;

    // The one to select first: the default, else the first.
    std::size_t DefaultIndex() const;
    // A protocol of this offer that needs file names from the user.
    bool AsksForFiles(std::size_t index) const;
};

class ProtocolOfferAssembler {
public:
    // More than this many protocols in one list is no list of ours.
    static constexpr std::size_t Largest = 256;

    // Takes a TM_PROTOCOL or TM_PROTOCOLS_END record (false for any other):
    // `complete` receives the offer when the record closes a whole list.
    // A list whose end counts other records than arrived, mixes directions
    // or grows past Largest is dropped.
    bool Add(const PipeMessage& record, std::optional<ProtocolOffer>& complete);

private:
    std::optional<ProtocolOffer> pending_;
    bool damaged_ = false;
};
