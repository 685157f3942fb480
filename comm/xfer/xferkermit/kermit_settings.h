// The C-Kermit module's settings, kept in the host's profile under the
// application "CKermit": the receive packet length, the window size and the
// option bits of its command line (its "Path" is the module's ProgramPath).
#pragma once

#include "xfer/external/kermit_command_line.h"

struct KermitModuleSettings {
    xfer_external::KermitSettings line;  // "RecPac", "WinSize", "Flag"

    // Missing keys keep their defaults.
    static KermitModuleSettings Read(unsigned long profile);
    void Write(unsigned long profile) const;
};

inline constexpr const char* kKermitApplication = "CKermit";
inline constexpr const char* kKermitProgram = "kermit";
