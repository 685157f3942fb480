/*
 * Moves the module's three numbers between the profile and KermitModuleSettings. Read starts from
 * the defaults of KermitSettings and Write stores the same three keys, so a key changed on one
 * side must change on the other.
 */
#include "xfer/xferkermit/kermit_settings.h"

#include "corelib/profile.h"

namespace {
constexpr const char* kReceivePacketKey = "RecPac";
constexpr const char* kWindowSizeKey = "WinSize";
constexpr const char* kFlagKey = "Flag";
}  // namespace

KermitModuleSettings KermitModuleSettings::Read(unsigned long profile) {
    ProfileFile file(profile);
    KermitModuleSettings settings;
    const xfer_external::KermitSettings defaults;
    settings.line.receive_packet =
        static_cast<uint16_t>(file.GetInt(kKermitApplication, kReceivePacketKey, defaults.receive_packet));
    settings.line.window_size =
        static_cast<uint16_t>(file.GetInt(kKermitApplication, kWindowSizeKey, defaults.window_size));
    // Only the low four bits of the stored number are kept: a stored 0x17 is read as 0x07.
    settings.line.flags =
        static_cast<uint8_t>(file.GetInt(kKermitApplication, kFlagKey, defaults.flags) & 0x0f);
    return settings;
}

void KermitModuleSettings::Write(unsigned long profile) const {
    ProfileFile file(profile);
    file.WriteInt(kKermitApplication, kReceivePacketKey, line.receive_packet);
    file.WriteInt(kKermitApplication, kWindowSizeKey, line.window_size);
    file.WriteInt(kKermitApplication, kFlagKey, line.flags);
}
