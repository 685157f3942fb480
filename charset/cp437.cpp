/*
 * Converts between code page 437 bytes, Unicode characters and UTF-8, with one constant table as
 * the source for both directions: a byte indexes it, and a character is searched for in its upper
 * half. The text functions are loops over the single-character ones. BytesFromUtf8 also leans on
 * DecodeUtf8 to judge whether a sequence is well formed, so a change to how malformed input
 * decodes there affects it too.
 */
#include "charset/cp437.h"

namespace cp437 {
namespace {

// Index = code page 437 byte.
constexpr char16_t kTable[257] =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    u" !\"#$%&'()*+,-./0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 257, "256 characters and the terminator");

}  // namespace

char32_t ToUnicode(unsigned char c) { return kTable[c]; }

int FromUnicode(char32_t u) {
    if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
    // The search starts at 0x80, so the glyphs of 0x01 to 0x1F and the house at 0x7F give -1,
    // while U+00E9 gives 0x82.
    for (int c = 0x80; c < 0x100; ++c)
        if (kTable[c] == u) return c;
    return -1;
}

// Writes from out[0] without a terminator, so the caller provides room for four bytes. The value
// is not checked for surrogates or range. U+2500 becomes E2 94 80.
std::size_t EncodeUtf8(char32_t u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (u >> 18));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // A continuation byte, or one from 0xF8 up, cannot start a character and gets length 0.
        std::size_t length = b < 0x80           ? 1
                             : (b >> 5) == 0x6  ? 2
                             : (b >> 4) == 0xE  ? 3
                             : (b >> 3) == 0x1E ? 4
                                                : 0;
        char32_t u = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool whole = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            u = (u << 6) | (next & 0x3F);
        }
        // The smallest value that needs each length, which rejects overlong forms: C0 80 decodes
        // to 0, below the 0x80 that two bytes require.
        constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!whole || u < least[length] || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) {
            out.push_back(U'\uFFFD');
            // Only one byte is skipped, so a good character right after a broken lead survives: E2
            // 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(u);
        i += length;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    char bytes[4];
    for (char32_t u : text) out.append(bytes, EncodeUtf8(u, bytes));
    return out;
}

// Control characters have no match either, so a newline becomes '?'.
char ToCell(char32_t u) {
    int c = FromUnicode(u);
    return static_cast<char>(c < 0 ? '?' : c);
}

std::string BytesToUtf8(std::string_view bytes) {
    std::string out;
    char utf8[4];
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        // The lower half bypasses the table, which would turn ESC (0x1B) into a left arrow and
        // break escape sequences.
        if (b < 0x80)
            out.push_back(c);
        else
            out.append(utf8, EncodeUtf8(ToUnicode(b), utf8));
    }
    return out;
}

std::string BytesFromUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        std::size_t length = b < 0x80           ? 1
                             : (b >> 5) == 0x6  ? 2
                             : (b >> 4) == 0xE  ? 3
                             : (b >> 3) == 0x1E ? 4
                                                : 0;
        // A malformed slice decodes to U+FFFD for its lead byte plus at least one more character,
        // so a size of one marks a whole character. A sequence cut off by the end of the text
        // leaves this empty, and its lead byte is kept as it is.
        std::u32string one =
            length > 1 && i + length <= text.size() ? DecodeUtf8(text.substr(i, length)) : U"";
        if (length == 1) {
            out.push_back(static_cast<char>(b));
        } else if (one.size() == 1 && (one[0] != U'\uFFFD' || text.substr(i, length) == "\xEF\xBF\xBD")) {
            out.push_back(ToCell(one[0]));
            i += length;
            continue;
        } else {
            out.push_back(static_cast<char>(b));  // no whole character starts here
        }
        ++i;
    }
    return out;
}

}  // namespace cp437
