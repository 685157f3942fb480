// A key or a two-key sequence named in a setting ("F12", "S-F5", "C-]",
// "C-] q"), matched against decoded keyboard records. Names are turned into
// the bytes a terminal sends for them and decoded like typed keys, so a name
// matches exactly what the user's terminal produces.
#pragma once

#include <string>
#include <vector>

#include "vio/vio.h"

class KeySetting {
public:
    // False (and nothing set) when the text names no key.
    bool Parse(const std::string& text);
    std::size_t Length() const { return keys_.size(); }
    bool Matches(const KBDKEYINFO& key, std::size_t index) const;
    const std::string& Name() const { return name_; }
    // The first key alone, named as in the setting.
    KeySetting FirstKey() const;

private:
    std::vector<KBDKEYINFO> keys_;
    std::string name_;
};
