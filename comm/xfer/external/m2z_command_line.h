// The protocols of the m2zmodem module and the command line it gives the
// m2zmodem adapter for a request:
//   -u PORT -prty PRIORITY [option words] [-prot NAME] (-s | [-res] -r) ["LIST"]
// LIST holds the file names separated by blanks; a name with a blank, quote
// or backslash has those characters escaped, so the adapter takes the list
// apart into exactly the names given.
#pragma once

#include "xfer/protocol_module.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xfer_external {

struct M2zProtocol {
    const char* name;  // matched exactly
    bool is_send;
    const char* option;  // "-prot NAME " or "" for Zmodem, the adapter's default
    bool several;        // send: every file; receive: names from the sender
};

inline constexpr int kM2zProtocolCount = 14;
extern const M2zProtocol kM2zProtocols[kM2zProtocolCount];
extern const char* const kM2zProtocolNames[kM2zProtocolCount];

// The row's index, or -1.
int FindM2zProtocol(const char* name);
ProtocolAbilities M2zAbilities(const M2zProtocol& protocol);

// The option bits of the "Flag" setting.
enum M2zFlag : uint8_t {
    kM2zCheckCarrier = 1 << 0,
    kM2zHardwareFlow = 1 << 1,
    kM2zSignalCompletion = 1 << 2,
    kM2zStatusWindow = 1 << 3,
    kM2zQuiet = 1 << 4,
    kM2zSkipExisting = 1 << 5,
    kM2zKeepCase = 1 << 6,
    kM2zResume = 1 << 7,  // Zmodem receive only
};
// The words the bits 0-6 add, in bit order.
extern const char* const kM2zFlagWords[7];

struct M2zSettings {
    int priority = 0;  // 0 Normal, 1 Default, 2 Time Critical
    uint8_t flags = kM2zCheckCarrier;
};

std::string M2zCommandLine(int protocol_index, uint32_t port, const M2zSettings& settings,
                           const std::vector<std::string>& names);

}  // namespace xfer_external
