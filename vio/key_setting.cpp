/*
 * Parses key names from settings and compares typed keys with them. Parse turns each word into
 * terminal bytes with BytesOf, runs them through a decoder of its own and keeps the resulting
 * records, which Matches compares with a key by position.
 */
#include "vio/key_setting.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "vio/input_decoder.h"
#include "charset/scan_codes.h"

namespace {

constexpr unsigned short kModifiers = KBD_SHIFT_LEFT | KBD_CTRL | KBD_ALT;

// The bytes a terminal sends for one key name, or "" for no key.
std::string BytesOf(std::string name) {
    unsigned modifier = 0;  // xterm modifier bits: 1 Shift, 2 Alt, 4 Ctrl
    while (name.size() > 2 && name[1] == '-' && std::strchr("SCM", name[0])) {
        modifier |= name[0] == 'S' ? 1 : name[0] == 'M' ? 2 : 4;
        name.erase(0, 2);
    }
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int n = std::atoi(name.c_str() + 1);
        static const int codes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
        // Building the name again from the number refuses spellings such as F05 or F5x.
        if (n < 1 || n > 12 || name != "F" + std::to_string(n)) return "";
        std::string s = "\x1b[" + std::to_string(codes[n - 1]);
        // S-F5 has modifier 1 and becomes ESC [ 15 ; 2 ~.
        if (modifier) s += ";" + std::to_string(modifier + 1);
        return s + "~";
    }
    // Shift is refused with a single character, as the shifted character is itself the name.
    if (name.size() != 1 || (modifier & 1)) return "";
    unsigned char c = static_cast<unsigned char>(name[0]);
    std::string s;
    if (modifier & 2) s += '\x1b';
    if (modifier & 4) {
        c = static_cast<unsigned char>(std::toupper(c));
        if (c < '@' || c > '_') return "";
        // C-] is 0x5D and becomes 0x1D.
        c &= 0x1F;
    }
    return s + static_cast<char>(c);
}

}  // namespace

bool KeySetting::Parse(const std::string& text) {
    std::istringstream words(text);
    std::vector<KBDKEYINFO> keys;
    std::string word;
    while (words >> word) {
        std::string bytes = BytesOf(word);
        if (bytes.empty()) return false;
        InputDecoder decoder;
        std::vector<VioInput> out;
        decoder.Feed(bytes.data(), bytes.size(), 1, out);
        // C-[ is a lone ESC byte, which the decoder holds back until Flush makes it the Esc key.
        decoder.Flush(1, out);
        if (out.size() != 1 || out[0].kind != VioInput::Key) return false;
        keys.push_back(out[0].key);
    }
    if (keys.empty() || keys.size() > 2) return false;
    // Stored only when all words have passed, so a failed Parse keeps the earlier setting.
    keys_ = keys;
    name_ = text;
    return true;
}

bool KeySetting::Matches(const KBDKEYINFO& key, std::size_t index) const {
    if (index >= keys_.size()) return false;
    const KBDKEYINFO& k = keys_[index];
    return key.chChar == k.chChar && key.chScan == k.chScan &&
           (key.fsState & kModifiers) == (k.fsState & kModifiers);
}

KeySetting KeySetting::FirstKey() const {
    KeySetting first;
    std::istringstream words(name_);
    if (std::string word; words >> word) first.Parse(word);
    return first;
}
