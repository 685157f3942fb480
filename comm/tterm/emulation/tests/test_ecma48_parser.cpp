// The parser, bytes in and events out: each case's stream gives the events
// listed, whole, cut once at every position and fed a byte at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/param_name.h"
#include "tterm/emulation/ecma48_parser.h"
#include "tterm/emulation/tests/ecma48_recorder.h"

namespace {

using ecma48::Parser;
using namespace std::string_literals;
using ecma48_recorder::Recorder;

// Checks that the parser's events depend on the bytes alone and not on how they are split between
// reads. The table pairs a stream with its expected events, and Events feeds that stream in pieces
// to one parser and returns what the recorder wrote down. The parameterised test compares the
// result for different cuts. Two further tests bring handlers of their own: one reads a sequence's
// text and numbers during dispatch, the other resets the parser in the middle of a sequence.
struct Case {
    const char* name;
    // A std::string because one case contains a NUL byte; its literal has the s suffix, without
    // which the stream would end at that byte.
    std::string bytes;
    // Text that runs on without another event between is listed as one entry, so a cut inside it
    // must not show up as two.
    std::vector<std::string> events;
};

// Kept apart from the text that follows because a hex escape takes in every hex digit after it:
// "\x1bc" would be one oversized character, while E + "c" is ESC and then c. It must stand above
// kCases, which uses it during its own initialisation.
const std::string E = "\x1b";

// Limits are tested from both sides. 33 zeros and "3;4" make 36 parameter bytes and still dispatch
// as 3;4; one more zero makes 37, and the sequence is dropped up to its final byte, so only "ok"
// remains. An ignored sequence leaves no event, which is why those streams end in text that proves
// the parser is back in ground. A string ended by BEL gives END alone, while one ended by ST gives
// END and then the escape sequence "ESC \", because the ESC already closes the string.
const Case kCases[] = {
    // Text and controls.
    {"text and controls", "AB\r\nC\x07", {"text \"AB\"", "ctl 0D", "ctl 0A", "text \"C\"", "ctl 07"}},
    {"DEL and high bytes are text", "\x7f\xc4\x9c", {"text \"\x7f\xc4\x9c\""}},
    {"long runs with controls anywhere",
     "abcdefghij\akl0123456789mnopqrstuvwxyz\x1f"
     "AB\xe0\xff\x80\x9f \x7f"
     "CDEFG\0H"s,
     {"text \"abcdefghij\"", "ctl 07", "text \"kl0123456789mnopqrstuvwxyz\"", "ctl 1F",
      "text \"AB\xe0\xff\x80\x9f \x7f" "CDEFG\"", "ctl 00", "text \"H\""}},
    // Control sequences.
    {"cursor position", E + "[12;40H", {"CSI 12;40H"}},
    {"no parameters", E + "[m", {"CSI m"}},
    {"missing parameters", E + "[;5H" + E + "[1;;m", {"CSI ;5H", "CSI 1;;m"}},
    {"leading zeros", E + "[007;0010H", {"CSI 7;10H"}},
    {"numbers saturate", E + "[99999999999A", {"CSI 999999A"}},
    {"private markers", E + "[?25l" + E + "[>4;2m" + E + "[=7h" + E + "[?h",
     {"CSI ?25l", "CSI >4;2m", "CSI =7h", "CSI ?h"}},
    {"sub-parameters", E + "[38:2::10:20:30;1m", {"CSI 38:2::10:20:30;1m"}},
    {"every final byte from @ to ~ ends a sequence",
     "AB" + E + "[1@CD" + E + "[2~EF" + E + "[3`" + E + "[{" + E + "[4|" + E + "[}G",
     {"text \"AB\"", "CSI 1@", "text \"CD\"", "CSI 2~", "text \"EF\"", "CSI 3`", "CSI {", "CSI 4|", "CSI }",
      "text \"G\""}},
    {"intermediates", E + "[2 q" + E + "[!p" + E + "[?1$p" + E + "[1\"q",
     {"CSI 2 q", "CSI !p", "CSI ?1$p", "CSI 1\"q"}},
    {"parameter after an intermediate: ignored to the final", E + "[ 1mX", {"text \"X\""}},
    {"marker after the start: ignored to the final", E + "[1?5hX", {"text \"X\""}},
    {"three intermediates: ignored", E + "[1 !#qX", {"text \"X\""}},
    {"controls inside are executed", E + "[1\r2\aH", {"ctl 0D", "ctl 07", "CSI 12H"}},
    {"CAN and SUB cancel", E + "[1\x18H" + E + "[2\x1aJ", {"ctl 18", "text \"H\"", "ctl 1A", "text \"J\""}},
    {"ESC restarts", E + "[1" + E + "[2H", {"CSI 2H"}},
    {"DEL and high bytes inside are ignored", E + "[1\x7f\xc4;2m", {"CSI 1;2m"}},
    {"36 parameter bytes fit", E + "[" + std::string(33, '0') + "3;4H", {"CSI 3;4H"}},
    {"37 overflow: ignored to the final", E + "[" + std::string(34, '0') + "3;4Hok", {"text \"ok\""}},
    {"an overflow ends at any final", E + "[" + std::string(500, '1') + "~ok", {"text \"ok\""}},
    // Escape sequences.
    {"escape sequences", E + "7" + E + "D" + E + "c" + E + "\\", {"ESC 7", "ESC D", "ESC c", "ESC \\"}},
    {"escape intermediates", E + "(0" + E + ")B" + E + "#8" + E + "%G" + E + " F",
     {"ESC (0", "ESC )B", "ESC #8", "ESC %G", "ESC  F"}},
    {"three escape intermediates: no dispatch", E + "(%#BX", {"text \"X\""}},
    {"controls inside an escape sequence", E + "\r7" + E + "(\n0", {"ctl 0D", "ESC 7", "ctl 0A", "ESC (0"}},
    {"DEL inside an escape sequence", E + "\x7f" "7", {"ESC 7"}},
    // Control strings.
    {"OSC ended by BEL", "A" + E + "]0;title\aB", {"text \"A\"", "OSC", "data \"0;title\"", "END", "text \"B\""}},
    {"OSC ended by ST", E + "]2;t" + E + "\\B", {"OSC", "data \"2;t\"", "END", "ESC \\", "text \"B\""}},
    {"controls inside an OSC are dropped", E + "]0;a\r\nb\a", {"OSC", "data \"0;ab\"", "END"}},
    {"0x9C is text of the string", E + "]0;\xc4\x9c\a", {"OSC", "data \"0;\xc4\x9c\"", "END"}},
    {"CAN ends a string", E + "]0;t\x18" "B", {"OSC", "data \"0;t\"", "END", "ctl 18", "text \"B\""}},
    {"ESC inside ends it and starts a sequence", E + "]0;t" + E + "[2C", {"OSC", "data \"0;t\"", "END", "CSI 2C"}},
    {"DCS with its header", E + "P1$rq\r\n" + E + "\\", {"DCS 1$r", "data \"q\r\n\"", "END", "ESC \\"}},
    {"DCS ended by BEL", E + "Pq#0\aX", {"DCS q", "data \"#0\"", "END", "text \"X\""}},
    {"a bad DCS header is ignored to its end", E + "P1?x data" + E + "\\X", {"ESC \\", "text \"X\""}},
    {"SOS PM and APC", E + "Xs" + E + "\\" + E + "^p\a" + E + "_a" + E + "\\",
     {"SOS", "data \"s\"", "END", "ESC \\", "PM", "data \"p\"", "END", "APC", "data \"a\"", "END", "ESC \\"}},
    {"a long string is text all the way", E + "]0;" + std::string(600, 'x') + "\aB",
     {"OSC", "data \"0;" + std::string(600, 'x') + "\"", "END", "text \"B\""}},
};

// Cuts are offsets into the stream and must ascend without passing its end, since end - start is
// unsigned. The size is added as the last end: cut 2 in a stream of 5 bytes feeds 2 bytes and then
// 3. The same parser takes all the pieces, so a half-read sequence has to survive from one Feed to
// the next.
std::vector<std::string> Events(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    Parser parser;
    Recorder recorder;
    std::size_t start = 0;
    std::vector<std::size_t> ends(cuts);
    ends.push_back(bytes.size());
    for (std::size_t end : ends) {
        parser.Feed(reinterpret_cast<const unsigned char*>(bytes.data()) + start, end - start, recorder);
        start = end;
    }
    return recorder.events;
}

class ParserEvents : public ::testing::TestWithParam<Case> {};

TEST_P(ParserEvents, WholeCutAnywhereAndByteByByte) {
    const Case& c = GetParam();
    EXPECT_EQ(Events(c.bytes, {}), c.events);
    std::vector<std::size_t> everyByte;
    // Cuts at 0 and at the full size are left out, as they would only add an empty piece. The
    // offsets collected on the way then serve as the cuts for the byte-by-byte run.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        ASSERT_EQ(Events(c.bytes, {cut}), c.events) << "cut at " << cut;
        everyByte.push_back(cut);
    }
    EXPECT_EQ(Events(c.bytes, everyByte), c.events);
}

INSTANTIATE_TEST_SUITE_P(Ecma48, ParserEvents, ::testing::ValuesIn(kCases), testsupport::ParamName());

// What a dispatch can read besides its events' text: the bytes as they came
// and the numbers with their fallback.
TEST(ParserSequence, TextAndNumbers) {
    // Feed calls the handler by method name with no base class involved, so the events this test
    // has no use for still need empty bodies.
    struct Seen {
        std::string text;
        int first = 0, second = 0, third = 0;
        unsigned fields = 0;
        void Print(const unsigned char*, std::size_t) {}
        void Execute(unsigned char) {}
        void EscDispatch(const ecma48::Sequence&) {}
        void CsiDispatch(const ecma48::Sequence& s) {
            // Copied during the dispatch because the checks run only after Feed has returned.
            text.assign(reinterpret_cast<const char*>(s.Text()), s.TextLength());
            // Digits can't produce -7, so seeing it proves that the fallback was used and not a
            // parsed value.
            first = s.Number(0, -7);
            second = s.Number(1, -7);
            third = s.Number(2, -7);
            fields = s.FieldCount();
        }
        void StringBegin(ecma48::StringKind, const ecma48::Sequence&) {}
        void StringData(const unsigned char*, std::size_t) {}
        void StringEnd() {}
    } seen;
    Parser parser;
    const std::string bytes = "\x1b[?007;;3h";
    parser.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), seen);
    // The text holds the marker and parameters as sent, leading zeros included, but neither the
    // opening ESC [ nor the final h.
    EXPECT_EQ(seen.text, "?007;;3");
    EXPECT_EQ(seen.first, 7);
    EXPECT_EQ(seen.second, -7);  // missing
    EXPECT_EQ(seen.third, 3);
    // Two semicolons separate three fields, and the empty middle one counts.
    EXPECT_EQ(seen.fields, 3u);
    EXPECT_EQ(parser.CurrentState(), Parser::State::Ground);
}

// A handler may put the parser back to ground from an event; the bytes that
// follow are then read afresh.
TEST(ParserReset, FromAnEventTheRestIsReadInGround) {
    struct Resetting : Recorder {
        Parser* parser = nullptr;
        void Execute(unsigned char c) {
            // Records the control first, then resets while Feed is still working through the same
            // buffer.
            Recorder::Execute(c);
            parser->Reset();
        }
    } handler;
    Parser parser;
    handler.parser = &parser;
    // Without the reset the carriage return would be executed inside the sequence and the rest
    // would complete it as 5;7H. After it, ";7H" is plain text.
    const std::string bytes = "\x1b[5\r;7H";
    parser.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), handler);
    EXPECT_EQ(handler.events, (std::vector<std::string>{"ctl 0D", "text \";7H\""}));
}

}  // namespace
