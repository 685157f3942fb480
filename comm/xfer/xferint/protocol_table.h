// The twelve protocols of the internal module, in the order it offers them
// (receives first, then sends), and what each asks of the transfer kit.
#pragma once

#include "xfer/protocol_module.h"

#include <cstdint>

enum class Engine { XmodemReceive, XmodemSend, YmodemReceive, YmodemSend, ZmodemReceive, ZmodemSend };

struct ProtocolRow {
    const char* name;   // matched exactly
    const char* title;  // of the status window
    Engine engine;
    uint32_t options;  // the kit's option bits; Zmodem receives add resume by the setting
    bool accepts_drops;
};

inline constexpr int kProtocolCount = 12;
extern const ProtocolRow kProtocols[kProtocolCount];
extern const char* const kProtocolNames[kProtocolCount];

// The row of that name, or null.
const ProtocolRow* FindProtocol(const char* name);

bool IsZmodem(Engine engine);
bool IsReceive(Engine engine);
// Fills what the protocol needs into `before`'s bytes; send_many is left as
// it was for receive protocols.
ProtocolAbilities AbilitiesOf(Engine engine, const ProtocolAbilities& before);

// The line speed handed to the kit: lines above 19200 bit/s are given as a
// quarter of their rate.
uint32_t KitLineSpeed(uint32_t bits_per_second);
