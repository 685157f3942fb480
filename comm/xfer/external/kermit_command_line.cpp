/*
 * Builds the text that drives kermit for one transfer. A protocol name gives the direction, and
 * the request gives the line's reliability and speed. Direction, line and settings then determine
 * the command line, while the command file depends on the direction alone.
 */
#include "xfer/external/kermit_command_line.h"

#include "xfer/external/argument_splitter.h"

#include <algorithm>
#include <cstring>

namespace xfer_external {

const char* const kKermitProtocolNames[kKermitProtocolCount] = {kKermitUpload, kKermitDownload};
// Indexed by bit number, so the order must match KermitFlag.
const char* const kKermitFlagWords[4] = {"-i ", "-p e ", "-w ", "-q "};
const char* const kKermitReceiveCommands =
    "set receive pathnames off\nset file collision rename\nset attributes disposition off\n"
    "set attributes protection off\n";

KermitDirection FindKermitProtocol(const char* name) {
    if (name == nullptr) return KermitDirection::Unknown;
    if (std::strcmp(name, kKermitUpload) == 0) return KermitDirection::Send;
    if (std::strcmp(name, kKermitDownload) == 0) return KermitDirection::Receive;
    return KermitDirection::Unknown;
}

// An Unknown direction leaves these abilities false.
ProtocolAbilities KermitAbilities(KermitDirection direction) {
    ProtocolAbilities abilities{};
    abilities.is_send = direction == KermitDirection::Send;
    abilities.send_many = abilities.is_send;
    abilities.is_receive = direction == KermitDirection::Receive;
    abilities.names_from_sender = abilities.is_receive;
    return abilities;
}

KermitLine KermitLineOf(const TransferRequest& request) {
    KermitLine line;
    line.reliable = LineIsReliable(request.line_kind);
    // Other line kinds keep speed 0, which makes KermitCommandLine leave out -b.
    if (request.line_kind == LINE_KIND_SERIAL) line.serialSpeed = request.bits_per_second;
    return line;
}

// With default settings, a download on port 5 over a reliable line gives: -l 5 -i -I -e 4000 -v 30
// -r. The reliable values are minimums: a packet setting of 9000 stays 9000.
std::string KermitCommandLine(KermitDirection direction, uint32_t port, const KermitSettings& settings,
                              const std::vector<std::string>& names, const KermitLine& kind) {
    std::string line = "-l " + std::to_string(port) + " ";
    if (kind.serialSpeed != 0) line += "-b " + std::to_string(kind.serialSpeed) + " ";
    const bool send = direction == KermitDirection::Send;
    // Bit 2 is the overwrite word. Flags of 5 give "-i -w " for a send but just "-i " for a
    // download.
    for (int bit = 0; bit < 4; ++bit)
        if ((settings.flags & (1u << bit)) && (send || bit != 2)) line += kKermitFlagWords[bit];
    uint16_t packet = settings.receive_packet, window = settings.window_size;
    if (kind.reliable) {
        line += "-I ";
        packet = std::max(packet, kKermitReliablePacket);
        window = std::max(window, kKermitReliableWindow);
    }
    // The packet length is passed on for a download alone, so raising it above changes nothing in
    // a send.
    if (!send) line += "-e " + std::to_string(packet) + " ";
    line += "-v " + std::to_string(window) + " ";
    if (!send) line += "-r";
    if (send) {
        line += "-s ";
        std::string list;
        for (const std::string& name : names) {
            if (!list.empty()) list += ' ';
            list += QuoteArgument(name);
        }
        line += list;
    }
    return line;
}

std::string KermitCommandFile(KermitDirection direction) {
    std::string commands = "set transfer display crt\nset exit warning off\n";
    if (direction == KermitDirection::Receive) commands += kKermitReceiveCommands;
    return commands;
}

}  // namespace xfer_external
