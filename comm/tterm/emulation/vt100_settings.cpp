/*
 * Turns the lines of a plain-text settings file into EmulationSettings fields. Read finds and
 * opens the file, gathers each line into a fixed buffer and hands it to ApplyLine, which looks for
 * a known key anywhere in the line and converts the text after it with the small digit and colour
 * helpers. A line that fails to parse leaves its field alone and reading goes on, so a later valid
 * line for the same key replaces an earlier one.
 */
#include "tterm/emulation/vt100_settings.h"

#include <cctype>
#include <cstring>
#include <string>

#include "corelib/config_search.h"

namespace {

// Colour names in the order they are looked for; the first one found wins,
// so "LIGHT YELLOW" never reads as anything else.
struct ColourName {
    const char* name;
    unsigned colour;
};
constexpr ColourName kColourNames[] = {
    {"BLACK", 0}, {"BLUE", 1},    {"GREEN", 2},        {"CYAN", 3},
    {"RED", 4},   {"MAGENTA", 5}, {"LIGHT YELLOW", 6}, {"WHITE", 7},
};

// Leaves colour untouched when no name matches, so a misspelt colour keeps the field's earlier
// value. The match is case-sensitive and may sit anywhere in value: " = LIGHT YELLOW" gives 6,
// while "YELLOW" alone matches nothing.
bool ReadColour(const char* value, unsigned& colour) {
    for (const ColourName& c : kColourNames)
        if (std::strstr(value, c.name)) {
            colour = c.colour;
            return true;
        }
    return false;
}

// A run of 1 to maxDigits digits at text; false for none or a longer run.
bool ReadDigits(const char* text, unsigned maxDigits, unsigned& value) {
    unsigned n = 0;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(text[n]))) {
        // The digit is counted before it is added, so the run is refused at the first one too
        // many: with a limit of 3, "1000" fails at its fourth digit.
        if (++n > maxDigits) return false;
        value = value * 10 + static_cast<unsigned>(text[n - 1] - '0');
    }
    return n > 0;
}

// Without a digit this stops at the terminating null, which ReadDigits then refuses as an empty
// run.
const char* SkipToDigit(const char* text) {
    while (*text && !std::isdigit(static_cast<unsigned char>(*text))) ++text;
    return text;
}

bool IsBlank(const char* line) {
    for (; *line; ++line)
        if (!std::isspace(static_cast<unsigned char>(*line))) return false;
    return true;
}

}  // namespace

bool EmulationSettings::ApplyLine(const char* line) {
    // REM counts anywhere in the line, so this test has to come before the key searches.
    if (std::strstr(line, "REM")) return true;

    struct ColourKey {
        const char* key;
        unsigned EmulationSettings::*field;
    };
    static constexpr ColourKey colourKeys[] = {
        {"NORMAL FOREGROUND COLOR", &EmulationSettings::normalForeground},
        {"NORMAL BACKGROUND COLOR", &EmulationSettings::normalBackground},
        {"UNDERLINE COLOR", &EmulationSettings::underlineColour},
        {"SCROLLBACK FOREGROUND COLOR", &EmulationSettings::scrollBackForeground},
        {"SCROLLBACK BACKGROUND COLOR", &EmulationSettings::scrollBackBackground},
    };
    for (const ColourKey& k : colourKeys)
        if (const char* at = std::strstr(line, k.key))
            return ReadColour(at + std::strlen(k.key), this->*k.field);

    static constexpr char mapKey[] = "MAPBYTE";
    if (const char* at = std::strstr(line, mapKey)) {
        const char* from = at + sizeof mapKey - 1;
        // Exactly three digits right after the key, then the target's digits.
        unsigned f = 0, t;
        // A null fails the digit test, so a short line is not read past its end. "MAPBYTE128 =
        // 065" gives f = 128 and t = 65, stored in highByte[0].
        for (int i = 0; i < 3; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(from[i]))) return false;
            f = f * 10 + static_cast<unsigned>(from[i] - '0');
        }
        if (!ReadDigits(SkipToDigit(from + 3), 3, t)) return false;
        if (f < 128 || f > 255 || t > 255) return false;
        highByte[f - 128] = static_cast<unsigned char>(t);
        // Tells a character mapped to 0 from one without an entry, since highByte starts out as
        // zeros.
        mapped[f - 128] = true;
        return true;
    }

    static constexpr char linesKey[] = "SCROLLBACK LINES";
    if (const char* at = std::strstr(line, linesKey)) {
        unsigned lines;
        // Six digits are needed for 100000 itself; the range test then cuts off 100001 to 999999.
        // Zero is refused because the field uses it for "not set".
        if (!ReadDigits(SkipToDigit(at + sizeof linesKey - 1), 6, lines) || lines == 0 || lines > 100000)
            return false;
        scrollBackLines = lines;
        return true;
    }

    static constexpr char coloursKey[] = "ANSI COLORS";
    if (const char* at = std::strstr(line, coloursKey)) {
        const char* value = at + sizeof coloursKey - 1;
        while (*value == ' ' || *value == '=') ++value;
        std::string word(value);
        // With nothing left in word, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // empty word fails the test below.
        word.erase(word.find_last_not_of(' ') + 1);
        if (word != "ON" && word != "OFF") return false;
        ansiColours = word == "ON" ? Choice::On : Choice::Off;
        return true;
    }

    static constexpr char bellKey[] = "BELL LENGTH";
    if (const char* at = std::strstr(line, bellKey)) {
        unsigned ms;
        if (!ReadDigits(SkipToDigit(at + sizeof bellKey - 1), 4, ms) || ms > 1000) return false;
        bellLength = ms;
        return true;
    }
    // No key matched, so only a blank line still counts as understood.
    return IsBlank(line);
}

void EmulationSettings::Read(const char* name, std::FILE* note) {
    const corelib::FoundSettings found = corelib::FindSettingsFile(name);
    if (!found.refusal.empty()) {
        if (note) std::fprintf(note, "%s\n", found.refusal.c_str());
        return;
    }
    if (found.path.empty()) return;
    // Points into found, which has to live until the note at the end is printed.
    const char* fileName = found.path.c_str();
    std::FILE* file = std::fopen(fileName, "r");
    if (!file) return;
    char line[LineLimit + 1];
    unsigned used = 0, number = 1, firstBad = 0;
    bool overlong = false;
    // The test on used gives a last line without a newline one more pass at end of file; the break
    // below ends the loop after it.
    for (int c; (c = std::fgetc(file)) != EOF || used > 0 || overlong;) {
        if (c != '\n' && c != EOF) {
            // Characters past the limit belong to the same line and are dropped.
            if (used < LineLimit)
                line[used++] = static_cast<char>(c);
            else
                overlong = true;
            continue;
        }
        // Drops the carriage return of a CRLF line end, which would otherwise make "ANSI COLORS
        // ON" fail its exact comparison.
        if (used > 0 && line[used - 1] == '\r') --used;
        line[used] = '\0';
        if (!ApplyLine(line) && firstBad == 0) firstBad = number;
        used = 0;
        overlong = false;
        ++number;
        if (c == EOF) break;
    }
    std::fclose(file);
    if (firstBad != 0 && note)
        std::fprintf(note, "%s: line %u not understood; it and any like it are skipped\n", fileName,
                     firstBad);
}
