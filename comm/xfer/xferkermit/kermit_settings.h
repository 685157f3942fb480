// The C-Kermit module's settings, kept in the host's profile under the
// application "CKermit": kermit's path, the receive packet length, the
// window size and the option bits of its command line.
#pragma once

#include "xfer/external/kermit_command_line.h"

#include <string>

struct KermitModuleSettings {
    std::string path;                    // "Path"
    xfer_external::KermitSettings line;  // "RecPac", "WinSize", "Flag"

    // Missing keys keep their defaults; the path is left to the caller.
    static KermitModuleSettings Read(unsigned long profile);
    void Write(unsigned long profile) const;
};

inline constexpr const char* kKermitApplication = "CKermit";
inline constexpr const char* kKermitProgram = "kermit";
