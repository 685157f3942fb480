/*
 * Moves the priority and the option bits between the profile and M2zModuleSettings, with Read and
 * Write sharing the same two keys.
 */
#include "xfer/xferm2z/m2z_settings.h"

#include "corelib/profile.h"

namespace {
constexpr const char* kPriorityKey = "Priority";
constexpr const char* kFlagKey = "Flag";
}  // namespace

M2zModuleSettings M2zModuleSettings::Read(unsigned long profile) {
    ProfileFile file(profile);
    M2zModuleSettings settings;
    const long priority = file.GetInt(kM2zApplication, kPriorityKey, 0);
    // The range is tested on the long before it is narrowed. A stored 3 or -1 becomes 0, which
    // keeps the priority a valid index for the options page's three buttons.
    settings.line.priority = priority >= 0 && priority <= 2 ? static_cast<int>(priority) : 0;
    settings.line.flags =
        static_cast<uint8_t>(file.GetInt(kM2zApplication, kFlagKey, xfer_external::kM2zCheckCarrier));
    return settings;
}

void M2zModuleSettings::Write(unsigned long profile) const {
    ProfileFile file(profile);
    file.WriteInt(kM2zApplication, kPriorityKey, line.priority);
    file.WriteInt(kM2zApplication, kFlagKey, line.flags);
}
