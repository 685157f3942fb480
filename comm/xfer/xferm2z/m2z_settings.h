// The m2zmodem module's settings, kept in the host's profile under the
// application "M2Zmodem": the adapter's path, its priority and the option
// bits of its command line.
#pragma once

#include "xfer/external/m2z_command_line.h"

#include <string>

struct M2zModuleSettings {
    std::string path;                 // "Path"
    xfer_external::M2zSettings line;  // "Priority", "Flag"

    // Missing keys keep their defaults; the path is left to the caller.
    static M2zModuleSettings Read(unsigned long profile);
    void Write(unsigned long profile) const;
};

inline constexpr const char* kM2zApplication = "M2Zmodem";
inline constexpr const char* kM2zProgram = "m2zmodem";
