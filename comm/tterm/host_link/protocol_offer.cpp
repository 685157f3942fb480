/*
 * Gathers protocol records into a pending offer and hands it over at the end record if the list is
 * undamaged, its count agrees and its direction is known. The finished offer then tells the dialog
 * which protocol to select and whether to ask for files.
 */
#include "tterm/host_link/protocol_offer.h"

#include <algorithm>

std::size_t ProtocolOffer::DefaultIndex() const {
    auto found = std::find_if(protocols.begin(), protocols.end(),
                              [](const OfferedProtocol& p) { return p.IsDefault(); });
    // An empty offer also gives 0, so check that there are protocols before using the index.
    return found != protocols.end() ? static_cast<std::size_t>(found - protocols.begin()) : 0;
}

bool ProtocolOffer::AsksForFiles(std::size_t index) const {
    // An upload is decided without looking at the index; for a download, at() throws if the index
    // is out of range.
    return direction == TRANSFER_UPLOAD || !protocols.at(index).NamesFromSender();
}

bool ProtocolOfferAssembler::Add(const PipeMessage& record, std::optional<ProtocolOffer>& complete) {
    complete.reset();
    if (record.code != TM_PROTOCOL && record.code != TM_PROTOCOLS_END) return false;
    const std::uint32_t direction = record.p2;
    if (pending_ && pending_->direction != direction) damaged_ = true;
    // An end record can open a list as well, so one that arrives alone with count 0 completes an
    // empty offer.
    if (!pending_) pending_ = ProtocolOffer{direction, {}, {}};
    if (record.code == TM_PROTOCOL) {
        if (pending_->protocols.size() >= Largest || record.Text().empty())
            damaged_ = true;
        else
            pending_->protocols.push_back({record.Text(), record.p1});
        return true;
    }
    // The end record's own direction takes part in the mixing check above, so it must match the
    // protocols before it.
    pending_->directory = record.Text();
    const bool whole = !damaged_ && record.p1 == pending_->protocols.size() &&
                       (direction == TRANSFER_UPLOAD || direction == TRANSFER_DOWNLOAD);
    if (whole) complete = std::move(pending_);
    pending_.reset();
    damaged_ = false;
    return true;
}
