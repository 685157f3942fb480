/*
 * Holds the fixed table of protocols and answers questions about its rows. A request's protocol
 * name is looked up with FindProtocol, and the engine in the row found then decides direction,
 * abilities and which kit function runs. Variants of one protocol share an engine and differ in
 * their option bits. The data is constant and the functions keep no state.
 */
#include "xfer/xferint/protocol_table.h"

#include "giomt/giomt.h"

#include <cstring>

const ProtocolRow kProtocols[kProtocolCount] = {
    {"Xmodem Receive", "Xmodem Receive", Engine::XmodemReceive, 0, false},
    {"XModem 1K Receive", "Xmodem 1K Receive", Engine::XmodemReceive, XferOption1K, false},
    {"YModem Receive", "Ymodem Receive", Engine::YmodemReceive, 0, false},
    {"YModem G Receive", "YmodemG Receive", Engine::YmodemReceive, XferOptionG, false},
    {"ZModem Receive", "Zmodem Receive", Engine::ZmodemReceive, 0, false},
    {"ZedZap Receive", "ZED ZAP Receive", Engine::ZmodemReceive, XferOptionZedZap, false},
    {"Xmodem Send", "Xmodem Send", Engine::XmodemSend, 0, false},
    {"XModem 1K Send", "Xmodem 1K Send", Engine::XmodemSend, XferOption1K, false},
    {"YModem Send", "Ymodem Send", Engine::YmodemSend, 0, true},
    {"YModem G Send", "YmodemG Send", Engine::YmodemSend, XferOptionG, true},
    {"ZModem Send", "Zmodem Send", Engine::ZmodemSend, 0, true},
    {"ZedZap Send", "ZED ZAP Send", Engine::ZmodemSend, XferOptionZedZap, true},
};

// Shares the table's strings and order. A new row needs its entry here too, or the last slot stays
// null.
const char* const kProtocolNames[kProtocolCount] = {
    kProtocols[0].name, kProtocols[1].name, kProtocols[2].name,  kProtocols[3].name,
    kProtocols[4].name, kProtocols[5].name, kProtocols[6].name,  kProtocols[7].name,
    kProtocols[8].name, kProtocols[9].name, kProtocols[10].name, kProtocols[11].name,
};

// The comparison is case-sensitive and ignores titles: "XModem 1K Send" is found, "Xmodem 1K Send"
// is not.
const ProtocolRow* FindProtocol(const char* name) {
    if (name == nullptr) return nullptr;
    for (const ProtocolRow& row : kProtocols)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

bool IsZmodem(Engine engine) { return engine == Engine::ZmodemReceive || engine == Engine::ZmodemSend; }

bool IsReceive(Engine engine) {
    return engine == Engine::XmodemReceive || engine == Engine::YmodemReceive ||
           engine == Engine::ZmodemReceive;
}

ProtocolAbilities AbilitiesOf(Engine engine, const ProtocolAbilities& before) {
    ProtocolAbilities out = before;
    bool receive = IsReceive(engine);
    out.is_send = receive ? 0 : 1;
    out.is_receive = receive ? 1 : 0;
    // Of the sends only Xmodem gets 0, as it carries a single file; for receives the caller's
    // value stays.
    if (!receive) out.send_many = engine == Engine::XmodemSend ? 0 : 1;
    out.names_from_sender = receive && engine != Engine::XmodemReceive ? 1 : 0;
    out.reserved = 0;
    return out;
}

uint32_t KitLineSpeed(uint32_t bits_per_second) {
    constexpr uint32_t kSlowLineLimit = 19200;
    // The shift divides by four: 115200 becomes 28800 and 38400 becomes 9600, while 19200 itself
    // passes unchanged.
    return bits_per_second > kSlowLineLimit ? bits_per_second >> 2 : bits_per_second;
}
