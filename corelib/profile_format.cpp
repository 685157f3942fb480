/*
 * Turns the text of a profile into ProfileData and back. ParseProfile cuts the text into lines and
 * passes each to ParseLine, which carries the current application from one line to the next.
 * FormatProfile writes the entries in stored order, with Escape producing what Unescape decodes.
 * Applications and keys sit in vectors that are searched from the front, so their order survives a
 * rewrite and names compare byte for byte, case included.
 */
#include "corelib/profile_format.h"

#include <algorithm>

namespace corelib {

namespace {

const char Hex[] = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The part of a line being escaped. Each part ends at different bytes, and a text runs to the end
// of the line, so it needs no separators escaped.
enum class Field { App, Key, Text };

void Escape(std::string& out, const std::string& in, Field field) {
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        // A key starting with '[', ';' or '#' would be read back as an application line or a
        // comment. The cast above keeps bytes from 0x80 up out of the control range, so UTF-8
        // passes unchanged.
        bool special = c < 0x20 || c == 0x7F || c == '\\' ||
                       (field == Field::Key && (c == '=' || c == ':')) || (field == Field::App && c == ']') ||
                       (field == Field::Key && i == 0 && (c == '[' || c == ';' || c == '#' || c == ' '));
        if (!special) {
            out += static_cast<char>(c);
            continue;
        }
        out += '\\';
        switch (c) {
            case '\\':
                out += '\\';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            default:
                // Separators take this form too: '=' in a key is written as \x3D, although
                // Unescape also accepts \=.
                out += 'x';
                out += Hex[c >> 4];
                out += Hex[c & 15];
        }
    }
}

// Decodes from `at` up to an unescaped byte of `stops` (or the end); false on
// a broken escape. `at` is left on the stop.
bool Unescape(const std::string& line, size_t& at, const char* stops, std::string& out) {
    // Running off the end also returns true, with at equal to the line's size, so callers that
    // need a stop must check at themselves.
    while (at < line.size()) {
        char c = line[at];
        if (c != '\\') {
            for (const char* s = stops; *s; ++s)
                if (c == *s) return true;
            out += c;
            ++at;
            continue;
        }
        if (at + 1 >= line.size()) return false;
        char e = line[at + 1];
        at += 2;
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
            case '=':
            case ':':
            case ']':
            case '[':
                out += e;
                break;
            case 'x': {
                if (at + 2 > line.size()) return false;
                int high = HexDigit(line[at]), low = HexDigit(line[at + 1]);
                if (high < 0 || low < 0) return false;
                out += static_cast<char>(high * 16 + low);
                at += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

bool DecodeHex(const std::string& line, size_t at, std::string& out) {
    // Two digits make one byte, and the even count keeps line[at + 1] inside the line.
    if ((line.size() - at) % 2) return false;
    for (; at < line.size(); at += 2) {
        int high = HexDigit(line[at]), low = HexDigit(line[at + 1]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Text has exactly one zero, at its end. "ab" without a zero or "a\0b\0" goes out as hexadecimal
// instead, so no byte is lost.
bool IsText(const std::string& value) {
    return !value.empty() && value.back() == '\0' && value.find('\0') == value.size() - 1;
}

// One line of a profile; false when it is damaged.
bool ParseLine(const std::string& line, ProfileData& data, ProfileApp*& current) {
    if (line.empty() || line[0] == ';' || line[0] == '#') return true;
    size_t at = 0;
    if (line[0] == '[') {
        std::string name;
        at = 1;
        // The closing bracket must be the last byte: "[a" stops past it and "[a]x" before it, and
        // both count as damaged.
        if (!Unescape(line, at, "]", name) || at != line.size() - 1 || name.size() > MaxProfileName)
            return false;
        current = data.FindApp(name);
        // A repeated application line continues the earlier entry. push_back may move the vector's
        // elements, so current is taken again afterwards.
        if (!current) {
            data.apps.push_back({name, {}});
            current = &data.apps.back();
        }
        return true;
    }
    std::string key, value;
    // Damaged here means a key before any application line, a broken escape, a missing separator
    // or a name over the limit.
    if (!current || !Unescape(line, at, "=:", key) || at == line.size() || key.size() > MaxProfileName)
        return false;
    bool text = line[at] == '=';
    ++at;
    if (text) {
        if (!Unescape(line, at, "", value)) return false;
        value += '\0';
    } else if (!DecodeHex(line, at, value)) {
        return false;
    }
    // The extra one leaves room for the zero appended to a text above.
    if (value.size() > MaxProfileValue + 1) return false;
    auto found =
        std::find_if(current->keys.begin(), current->keys.end(), [&](auto& kv) { return kv.first == key; });
    // Of duplicate keys the last value wins, in the first one's place.
    if (found != current->keys.end())
        found->second = value;
    else
        current->keys.emplace_back(key, value);
    return true;
}

}  // namespace

// The pointer refers into apps and is good only until an application is added or removed.
ProfileApp* ProfileData::FindApp(const std::string& name) {
    for (ProfileApp& app : apps)
        if (app.name == name) return &app;
    return nullptr;
}

const std::string* ProfileData::Find(const std::string& app, const std::string& key) {
    ProfileApp* found = FindApp(app);
    if (!found) return nullptr;
    for (auto& kv : found->keys)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

void ProfileData::Set(const std::string& app, const std::string& key, const std::string& value) {
    ProfileApp* found = FindApp(app);
    if (!found) {
        apps.push_back({app, {}});
        found = &apps.back();
    }
    for (auto& kv : found->keys)
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    found->keys.emplace_back(key, value);
}

void ProfileData::Remove(const std::string& app, const std::string& key) {
    ProfileApp* found = FindApp(app);
    if (!found) return;
    std::erase_if(found->keys, [&](auto& kv) { return kv.first == key; });
    // FormatProfile skips applications without keys, so dropping the entry keeps memory and file
    // alike. found must not be used after this.
    if (found->keys.empty()) RemoveApp(app);
}

void ProfileData::RemoveApp(const std::string& app) {
    std::erase_if(apps, [&](const ProfileApp& a) { return a.name == app; });
}

ProfileData ParseProfile(const std::string& text, ParseDamage& damage) {
    ProfileData data;
    ProfileApp* current = nullptr;
    unsigned number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        // The copy is bounded at one byte over the limit, so a huge line costs no more than that,
        // while start still moves past its real end.
        std::string line = text.substr(start, std::min(end - start, MaxProfileLine + 1));
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool good = line.size() <= MaxProfileLine && ParseLine(line, data, current);
        // Keys after a damaged application line would land in the wrong place.
        if (!good && !line.empty() && line[0] == '[') current = nullptr;
        if (!good && damage.lines++ == 0) damage.firstLine = number;
    }
    return data;
}

// Key a with the text 1 in application x becomes "[x]", "a=1" and an empty line, which ParseLine
// ignores. A value of the bytes 0 and 1 would be "a:0001".
std::string FormatProfile(const ProfileData& data) {
    std::string out;
    for (const ProfileApp& app : data.apps) {
        if (app.keys.empty()) continue;
        out += '[';
        Escape(out, app.name, Field::App);
        out += "]\n";
        for (const auto& [key, value] : app.keys) {
            Escape(out, key, Field::Key);
            if (IsText(value)) {
                out += '=';
                Escape(out, value.substr(0, value.size() - 1), Field::Text);
            } else {
                out += ':';
                // The unsigned type matters: a negative char would index before the start of Hex.
                for (unsigned char c : value) {
                    out += Hex[c >> 4];
                    out += Hex[c & 15];
                }
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace corelib
