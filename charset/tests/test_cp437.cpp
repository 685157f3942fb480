// Code page 437 as the screen shows it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "charset/cp437.h"

namespace {

TEST(Cp437, KnownGlyphs) {
    struct Case {
        unsigned char c;
        char32_t u;
    } cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'},
        {0x1B, U'\u2190'}, {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'},
        {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCE, U'\u256C'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
        {0xE3, U'\u03C0'}, {0xEC, U'\u221E'}, {0xFB, U'\u221A'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
    for (const Case& k : cases) EXPECT_EQ(cp437::ToUnicode(k.c), k.u) << int(k.c);
}

TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
    std::set<char32_t> seen;
    for (int c = 1; c < 256; ++c) {
        char32_t u = cp437::ToUnicode(static_cast<unsigned char>(c));
        EXPECT_GE(u, U' ') << c;
        EXPECT_TRUE(seen.insert(u).second) << "duplicate glyph for " << c;
    }
}

TEST(Cp437, TypedCharactersMapBackButNotToControls) {
    for (int c = 0x20; c < 256; ++c) {
        if (c == 0x7F) continue;
        EXPECT_EQ(cp437::FromUnicode(cp437::ToUnicode(static_cast<unsigned char>(c))), c);
    }
    EXPECT_EQ(cp437::FromUnicode(U'\u263A'), -1);
    EXPECT_EQ(cp437::FromUnicode(U'\u4E2D'), -1);
}

TEST(Cp437, Utf8Encoding) {
    char out[4];
    EXPECT_EQ(std::string(out, cp437::EncodeUtf8(U'A', out)), "A");
    EXPECT_EQ(std::string(out, cp437::EncodeUtf8(U'\u00E9', out)), "\xc3\xa9");
    EXPECT_EQ(std::string(out, cp437::EncodeUtf8(U'\u2588', out)), "\xe2\x96\x88");
    EXPECT_EQ(std::string(out, cp437::EncodeUtf8(U'\U0001F600', out)), "\xf0\x9f\x98\x80");
}

// Keys and pastes between the page and a UTF-8 peer: every byte of the page
// and back; a character the page lacks as '?'; a byte that starts no whole
// character, or a cut one, as the page's byte it is.
TEST(Cp437, BytesToAndFromUtf8) {
    std::string every;
    for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
    EXPECT_EQ(cp437::BytesFromUtf8(cp437::BytesToUtf8(every)).substr(0x80), every.substr(0x80));
    EXPECT_EQ(cp437::BytesToUtf8("a\x1b[A\x82"), "a\x1b[A\xc3\xa9");
    struct Case {
        std::string utf8, bytes;
    } cases[] = {
        {"A\xe2\x82\xac" "B\xe6\x97\xa5", "A?B?"},
        {"\xe9\xff", "\xe9\xff"},
        {"\xc3\xa9\xc3", "\x82\xc3"},
        {"\xe2\x82x", "\xe2\x82x"},
        {"\xef\xbf\xbd", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::BytesFromUtf8(c.utf8), c.bytes) << c.utf8;
}

}  // namespace
