/*
 * Chooses between one named file and the layered comm.ini; the layers come back even when error is
 * set, so callers test error first.
 */
#include "host/session/session_profile.h"

#include <filesystem>

namespace host {

corelib::ProfileLayers FindProfile(const std::string& given, std::string& error) {
    if (!given.empty()) {
        corelib::FoundSettings named = corelib::NamedSettingsFile(given);
        error = named.refusal;
        return corelib::SingleProfile(std::filesystem::absolute(given).string());
    }
    corelib::ProfileLayers profile = corelib::SettingsProfile("comm.ini");
    error = corelib::UntrustedProfileReason(profile);
    return profile;
}

}  // namespace host
