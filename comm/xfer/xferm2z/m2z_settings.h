// The m2zmodem module's settings, kept in the host's profile under the
// application "M2Zmodem": the adapter's priority and the option bits of its
// command line (its "Path" is the module's ProgramPath).
#pragma once

#include "xfer/external/m2z_command_line.h"

struct M2zModuleSettings {
    xfer_external::M2zSettings line;  // "Priority", "Flag"

    // Missing keys keep their defaults.
    static M2zModuleSettings Read(unsigned long profile);
    void Write(unsigned long profile) const;
};

inline constexpr const char* kM2zApplication = "M2Zmodem";
inline constexpr const char* kM2zProgram = "m2zmodem";
