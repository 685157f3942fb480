// Escape processing of SendString texts.
#include "keys/sendstring_escapes.h"

namespace {

// Byte for the character after a backslash, or -1 when the pair is no known sequence.
int BackslashValue(char c) {
    switch (c) {
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        case '\'':
            return 39;
        case '"':
            return 34;
        case '?':
            return 63;
        case '\\':
            return 92;
        case '^':
            return 94;
        default:
            return -1;
    }
}

// Control code for the character after a caret: 'M' gives 77 - 65 + 1 = 13. Failure is -1 because
// 0 is a real result, from "^@".
int CaretValue(char c) {
    if (c == '@') return 0;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    switch (c) {
        case '[':
            return 27;
        case '\\':
            return 28;
        case ']':
            return 29;
        case '^':
            return 30;
        case '_':
            return 31;
        default:
            return -1;
    }
}

// Replaces the first sequence; false when there is none left to replace.
bool ReplaceFirstSequence(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end sees NUL here, which BackslashValue rejects, so it stays in
        // the text.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\') {
            const int value = BackslashValue(next);
            if (value < 0) return false;  // an unknown backslash sequence ends the processing
            text.replace(i, 2, 1, static_cast<char>(value));
            return true;
        }
        // Unlike an unknown backslash pair, an unknown caret pair is left as it is and the scan
        // goes on behind it.
        if (text[i] == '^' && i + 1 < text.size()) {
            const int value = CaretValue(next);
            if (value >= 0) {
                text.replace(i, 2, 1, static_cast<char>(value));
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Ends for any input, as each replacement turns two bytes into one.
std::string ProcessSendStringEscapes(std::string text) {
    while (ReplaceFirstSequence(text)) {}
    return text;
}
