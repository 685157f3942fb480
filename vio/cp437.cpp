/*
 * Converts between code page 437 bytes and Unicode with one table, indexed directly in one
 * direction and searched in the other, and separately encodes code points as UTF-8.
 */
#include "vio/cp437.h"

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
    // Printable ASCII maps to itself. The search starts at 0x80, so control codes and the symbols
    // the table holds below 0x20 and at 0x7F give -1.
    if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
    for (int c = 0x80; c < 0x100; ++c)
        if (kTable[c] == u) return c;
    return -1;
}

// `out` needs room for up to 4 bytes; no terminator is written, so the caller must use the
// returned length. U+20AC takes the three-byte branch and becomes E2 82 AC.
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

}  // namespace cp437
