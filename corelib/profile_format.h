// The text form of a profile, shared by ProfileFile's readers and writers:
// parsing skips and counts damaged lines instead of failing the whole file,
// and formatting escapes every byte that could be misread (see profile.h).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace corelib {

struct ProfileApp {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // key, value bytes
};

struct ProfileData {
    std::vector<ProfileApp> apps;

    ProfileApp* FindApp(const std::string& name);
    const std::string* Find(const std::string& app, const std::string& key);
    void Set(const std::string& app, const std::string& key, const std::string& value);
    void Remove(const std::string& app, const std::string& key);
    void RemoveApp(const std::string& app);
};

struct ParseDamage {
    unsigned lines = 0;      // lines skipped
    unsigned firstLine = 0;  // 1-based number of the first of them
};

// Lines longer than this are damage; the longest line a write produces
// (names and values at their limits, every byte escaped) is well below it.
inline constexpr size_t MaxProfileLine = 2u << 20;
inline constexpr size_t MaxProfileValue = 256u << 10;
inline constexpr size_t MaxProfileName = 1024;

ProfileData ParseProfile(const std::string& text, ParseDamage& damage);
std::string FormatProfile(const ProfileData& data);

}  // namespace corelib
