/*
 * Moves the window's settings between the struct and a profile section named by app. Both
 * directions pick the profile through the same rule, so a later load looks where a save wrote.
 * Loading checks each number against its range, while saving writes the fields as they stand.
 */
#include "tterm/pm/pm_settings.h"

#include <cstring>

#include "corelib/profile.h"

namespace {

constexpr int kSmallestFont = 4;
constexpr int kLargestFont = 72;

// A bare name is the settings profile of every place, saved in the user's
// file; a path (a test's) is that file alone.
corelib::ProfileLayers Layers(const std::string& profileName) {
    // "comm.ini" has no slash and takes the layered search; "./comm.ini" has one and names a
    // single file.
    return profileName.find('/') == std::string::npos ? corelib::SettingsProfile(profileName)
                                                      : corelib::SingleProfile(profileName);
}

// An out-of-range value is replaced by the fallback, not clamped: a FontSize of 100 gives the size
// held before the load, not 72.
long Setting(ProfileFile& profile, const char* app, const char* key, long fallback, long low, long high) {
    long value = profile.GetInt(app, key, fallback);
    return value < low || value > high ? fallback : value;
}

}  // namespace

bool PMSettings::Load(const std::string& profileName, const std::string& app) {
    ProfileFile profile(Layers(profileName));
    const char* a = app.c_str();
    // FontSize stands for the whole section: without it nothing else is read and the fields stay
    // untouched.
    if (profile.GetDataSize(a, "FontSize") == 0) return false;
    char family[256] = {};
    profile.GetString(a, "Font", family, sizeof family, fontFamily.c_str());
    if (family[0]) fontFamily = family;
    fontSize = static_cast<int>(Setting(profile, a, "FontSize", fontSize, kSmallestFont, kLargestFont));
    foreground = static_cast<unsigned>(Setting(profile, a, "Foreground", foreground, 0, 15));
    background = static_cast<unsigned>(Setting(profile, a, "Background", background, 0, 15));
    backspaceDelete = Setting(profile, a, "BSDel", backspaceDelete, 0, 1) != 0;
    blockSelect = Setting(profile, a, "BlockSelect", blockSelect, 0, 1) != 0;
    return true;
}

bool PMSettings::Save(const std::string& profileName, const std::string& app, std::string& error) const {
    ProfileFile profile(Layers(profileName));
    const char* a = app.c_str();
    // The chain stops at the first failed write, so the keys before it may already have been
    // written.
    bool ok =
        profile.WriteString(a, "Font", fontFamily.c_str()) && profile.WriteInt(a, "FontSize", fontSize) &&
        profile.WriteInt(a, "Foreground", foreground) && profile.WriteInt(a, "Background", background) &&
        profile.WriteInt(a, "BSDel", backspaceDelete) && profile.WriteInt(a, "BlockSelect", blockSelect);
    if (!ok) error = std::strerror(static_cast<int>(profile.error));
    return ok;
}

std::string PMSettings::SavedIn(const std::string& profileName) { return Layers(profileName).written; }
