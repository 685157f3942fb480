/*
 * Maps protocol names to table rows and builds m2z's command line from a row, the settings and the
 * file names. FindM2zProtocol supplies the index that M2zCommandLine takes, and the row's fields
 * determine both the abilities and the option words.
 */
#include "xfer/external/m2z_command_line.h"

#include "xfer/external/argument_splitter.h"

#include <cstring>

namespace xfer_external {

// The row number is the protocol index. kZmodemReceive and the name list below depend on this
// order, so moving a row means changing them too.
const M2zProtocol kM2zProtocols[kM2zProtocolCount] = {
    {"m2z-Xmodem Send", true, "-prot XMODEM ", false},
    {"m2z-Xmodem 1K Send", true, "-prot XMODEM1K ", false},
    {"m2z-Ymodem Send", true, "-prot YMODEM ", false},
    {"m2z-YmodemB Send", true, "-prot YMODEMB ", true},
    {"m2z-XmodemG Send", true, "-prot YMODEMG ", true},
    {"m2z-XmodemGB Send", true, "-prot YMODEMGB ", true},
    {"m2z-Zmodem Send", true, "", true},
    {"m2z-Xmodem Receive", false, "-prot XMODEM ", false},
    {"m2z-Xmodem 1K Receive", false, "-prot XMODEM1K ", false},
    {"m2z-Ymodem Receive", false, "-prot YMODEM ", false},
    {"m2z-YmodemB Receive", false, "-prot YMODEMB ", true},
    {"m2z-XmodemG Receive", false, "-prot YMODEMG ", true},
    {"m2z-XmodemGB Receive", false, "-prot YMODEMGB ", true},
    {"m2z-Zmodem Receive", false, "", true},
};

const char* const kM2zProtocolNames[kM2zProtocolCount] = {
    kM2zProtocols[0].name,  kM2zProtocols[1].name,  kM2zProtocols[2].name,  kM2zProtocols[3].name,
    kM2zProtocols[4].name,  kM2zProtocols[5].name,  kM2zProtocols[6].name,  kM2zProtocols[7].name,
    kM2zProtocols[8].name,  kM2zProtocols[9].name,  kM2zProtocols[10].name, kM2zProtocols[11].name,
    kM2zProtocols[12].name, kM2zProtocols[13].name,
};

// Indexed by bit number: bit 0 adds -d, bit 6 adds -t.
const char* const kM2zFlagWords[7] = {"-d ", "-h ", "-n ", "-pm ", "-q ", "-skip ", "-t "};

namespace {
constexpr int kZmodemReceive = 13;
}

// The match is exact, case included. A result of -1 must be caught before M2zCommandLine, which
// indexes the table unchecked.
int FindM2zProtocol(const char* name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < kM2zProtocolCount; ++i)
        if (std::strcmp(kM2zProtocols[i].name, name) == 0) return i;
    return -1;
}

ProtocolAbilities M2zAbilities(const M2zProtocol& protocol) {
    ProtocolAbilities abilities{};
    abilities.is_send = protocol.is_send;
    abilities.is_receive = !protocol.is_send;
    // The same field means several files in a send, and names taken from the sender in a receive.
    if (protocol.is_send)
        abilities.send_many = protocol.several;
    else
        abilities.names_from_sender = protocol.several;
    return abilities;
}

// Row 0 with port 5, priority 3, flags 5 and a.txt gives: -u 5 -prty 3 -d -n -prot XMODEM -s
// "a.txt".
std::string M2zCommandLine(int protocol_index, uint32_t port, const M2zSettings& settings,
                           const std::vector<std::string>& names) {
    const M2zProtocol& protocol = kM2zProtocols[protocol_index];
    std::string line = "-u " + std::to_string(port) + " -prty " + std::to_string(settings.priority) + " ";
    for (int bit = 0; bit < 7; ++bit)
        if (settings.flags & (1u << bit)) line += kM2zFlagWords[bit];
    line += protocol.option;
    if (protocol.is_send) {
        line += "-s ";
    } else {
        // The resume bit has no effect on the other protocols.
        if (protocol_index == kZmodemReceive && (settings.flags & kM2zResume)) line += "-res ";
        line += "-r ";
    }
    if (!names.empty()) {
        std::string list;
        for (const std::string& name : names) {
            if (!list.empty()) list += ' ';
            list += EscapeArgument(name);
        }
        line += QuoteArgument(list);
    }
    return line;
}

}  // namespace xfer_external
