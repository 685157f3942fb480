// The host's parts that need no session: telnet filtering, the message
// records, the clipboard's pieces, the command line, the terminal table and
// the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "byte_string.h"
#include "host/session/backspace_choice.h"
#include "host/session/clipboard.h"
#include "host/session/settings_screen.h"
#include "host/transfers/transfer_report.h"
#include "host/session/host_log.h"
#include "host/lines/host_port.h"
#include "host/session/options.h"
#include "host/lines/telnet_filter.h"
#include "host/session/terminal_screen.h"
#include "host/lines/utf8_transcoder.h"
#include "host/session/terminal_table.h"
#include "shared/term_messages.h"

using namespace host;

namespace {

using T = TelnetFilter;

}  // namespace

// The cases work because the filter remembers how it answered: a second DO 5 gets no second WONT,
// so two sides that answer each other cannot loop. A command's bytes must also survive from one
// read to the next, which the second pass checks by feeding the same input a byte at a time.
TEST(HostTelnetFilter, AnswersEachRequestOnceAndCarriesCommandsAcrossReads) {
    // `in` is what the server sends, `data` what is left for the terminal and `reply` what goes
    // back to the server. In the doubled IAC case the four bytes a, 255, 255, b become three bytes
    // of data, since a pair stands for one plain 255.
    struct Case {
        const char* what;
        std::string in;
        std::string data;
        std::string reply;
    } cases[] = {
        {"plain data", "hello", "hello", ""},
        {"doubled IAC", Bytes({'a', T::IAC, T::IAC, 'b'}), Bytes({'a', 0xFF, 'b'}), ""},
        {"refused DO, once", Bytes({T::IAC, T::DO, 5, T::IAC, T::DO, 5}), "", Bytes({T::IAC, T::WONT, 5})},
        {"refused WILL, once", Bytes({T::IAC, T::WILL, 24, T::IAC, T::WILL, 24}), "",
         Bytes({T::IAC, T::DONT, 24})},
        {"accepted OptSga both ways, once",
         Bytes({T::IAC, T::WILL, T::OptSga, T::IAC, T::DO, T::OptSga, T::IAC, T::WILL, T::OptSga}), "",
         Bytes({T::IAC, T::DO, T::OptSga, T::IAC, T::WILL, T::OptSga})},
        {"WONT for something never on", Bytes({T::IAC, T::WONT, T::OptEcho, T::IAC, T::DONT, 7}), "", ""},
        {"echo on then off", Bytes({T::IAC, T::WILL, T::OptEcho, T::IAC, T::WONT, T::OptEcho}), "",
         Bytes({T::IAC, T::DO, T::OptEcho, T::IAC, T::DONT, T::OptEcho})},
        {"CR NUL is a bare CR", Bytes({'a', '\r', 0, 'b', '\r', '\n', 0}),
         Bytes({'a', '\r', 'b', '\r', '\n', 0}), ""},
        {"CR NUL is data once the server sends BINARY", Bytes({T::IAC, T::WILL, T::OptBinary, '\r', 0}),
         Bytes({'\r', 0}), Bytes({T::IAC, T::DO, T::OptBinary})},
        {"sub-negotiation and NOP dropped",
         Bytes({'x', T::IAC, T::SB, 24, T::IAC, T::IAC, 1, T::IAC, T::SE, T::IAC, 241, 'y'}), "xy", ""},
    };
    for (const Case& c : cases) {
        // Whole, and cut after every byte.
        for (std::size_t cut : {c.in.size(), std::size_t{1}}) {
            // A fresh filter for each way of cutting: options agreed in the first pass would
            // otherwise silence the replies expected in the second.
            TelnetFilter filter;
            std::string data, reply;
            // FromLine adds to `data` and `reply` and does not replace them, so the results of the
            // pieces can be compared as one string. The min keeps the last piece inside the input.
            for (std::size_t at = 0; at < c.in.size(); at += cut)
                filter.FromLine(c.in.data() + at, std::min(cut, c.in.size() - at), data, reply);
            EXPECT_EQ(data, c.data) << c.what << ", pieces of " << cut;
            EXPECT_EQ(reply, c.reply) << c.what << ", pieces of " << cut;
        }
    }
}

// The options we do as a client: the terminal's types in turn (the last one
// twice, then from the first), its size on agreeing, USER only when set; a
// sub-negotiation for an option not agreed, or longer than any we read, is
// not answered.
TEST(HostTelnetFilter, TellsTheTerminalTypesItsSizeAndTheUserWhenAsked) {
    const std::string doType = Bytes({T::IAC, T::DO, T::OptTerminalType});
    const std::string sendType = Bytes({T::IAC, T::SB, T::OptTerminalType, T::SubSend, T::IAC, T::SE});
    // The name goes between IS and IAC SE as it stands, so a type name used here must not hold a
    // byte of 255, which would need doubling.
    auto typeIs = [](const std::string& name) {
        return Bytes({T::IAC, T::SB, T::OptTerminalType, T::SubIs}) + name + Bytes({T::IAC, T::SE});
    };
    const std::string willType = Bytes({T::IAC, T::WILL, T::OptTerminalType});
    const std::string doEnviron = Bytes({T::IAC, T::DO, T::OptNewEnviron});
    const std::string willEnviron = Bytes({T::IAC, T::WILL, T::OptNewEnviron});
    // The list names the variables wanted. An empty list asks for everything, and a bare EnvVar or
    // EnvUserVar with no name asks for that whole group.
    auto sendEnviron = [](const std::string& list) {
        return Bytes({T::IAC, T::SB, T::OptNewEnviron, T::SubSend}) + list + Bytes({T::IAC, T::SE});
    };
    auto environIs = [](const std::string& variables) {
        return Bytes({T::IAC, T::SB, T::OptNewEnviron, T::SubIs}) + variables + Bytes({T::IAC, T::SE});
    };
    const std::string userAlice = Bytes({T::EnvVar}) + "USER" + Bytes({T::EnvValue}) + "alice";
    // The identity is the terminal types, the user, then rows and columns, while the wire carries
    // the width first. With 300 rows and 255 columns the size is 0, 255, 1, 44 (300 = 1 * 256 +
    // 44), and the 255 is doubled so it is not read as IAC.
    struct Case {
        const char* what;
        T::Identity identity;
        std::string in, reply;
    } cases[] = {
        {"the types in turn, the last one twice, then again",
         {{"VT100", "DEC-VT100"}, "", 24, 80},
         doType + sendType + sendType + sendType + sendType + sendType,
         willType + typeIs("VT100") + typeIs("DEC-VT100") + typeIs("DEC-VT100") + typeIs("VT100") +
             typeIs("DEC-VT100")},
        {"no type known", {}, doType + sendType, willType + typeIs("UNKNOWN")},
        {"asked before agreeing", {{"ANSI"}, "", 24, 80}, sendType + doType, willType},
        {"the size on agreeing, width first",
         {{}, "", 43, 132},
         Bytes({T::IAC, T::DO, T::OptWindowSize}),
         Bytes({T::IAC, T::WILL, T::OptWindowSize, T::IAC, T::SB, T::OptWindowSize, 0, 132, 0, 43, T::IAC,
                T::SE})},
        {"a size byte of 255 doubled",
         {{}, "", 300, 255},
         Bytes({T::IAC, T::DO, T::OptWindowSize}),
         Bytes({T::IAC, T::WILL, T::OptWindowSize, T::IAC, T::SB, T::OptWindowSize, 0, 255, 255, 1, 44,
                T::IAC, T::SE})},
        {"USER when all are asked for",
         {{}, "alice", 24, 80},
         doEnviron + sendEnviron(""),
         willEnviron + environIs(userAlice)},
        {"USER when the well-known ones are asked for",
         {{}, "alice", 24, 80},
         doEnviron + sendEnviron(Bytes({T::EnvVar})),
         willEnviron + environIs(userAlice)},
        {"USER by name",
         {{}, "alice", 24, 80},
         doEnviron + sendEnviron(Bytes({T::EnvUserVar}) + "X" + Bytes({T::EnvVar}) + "USER"),
         willEnviron + environIs(userAlice)},
        {"only user variables asked for",
         {{}, "alice", 24, 80},
         doEnviron + sendEnviron(Bytes({T::EnvUserVar})),
         willEnviron + environIs("")},
        {"no user set", {}, doEnviron + sendEnviron(""), willEnviron + environIs("")},
        {"a sub-negotiation past the limit is skipped",
         {{"VT100"}, "", 24, 80},
         doType + Bytes({T::IAC, T::SB, T::OptTerminalType, T::SubSend}) + std::string(T::SubLimit, 'x') +
             Bytes({T::IAC, T::SE}) + sendType,
         willType + typeIs("VT100")},
    };
    for (const Case& c : cases) {
        for (std::size_t cut : {c.in.size(), std::size_t{1}}) {
            TelnetFilter filter;
            // Introduce comes before the first byte from the line, since agreeing to an option may
            // answer at once with what it was given: DO for the window size gets WILL and the size
            // in the same reply.
            filter.Introduce(c.identity);
            std::string data, reply;
            for (std::size_t at = 0; at < c.in.size(); at += cut)
                filter.FromLine(c.in.data() + at, std::min(cut, c.in.size() - at), data, reply);
            // The input is negotiation from end to end, so no byte may reach the terminal. The
            // overlong sub-negotiation is the telling case: its run of x must be swallowed up to
            // IAC SE and not spill out as text once the limit is passed.
            EXPECT_EQ(data, "") << c.what << ", pieces of " << cut;
            EXPECT_EQ(reply, c.reply) << c.what << ", pieces of " << cut;
        }
    }
}

// A resize is told once NAWS is agreed, and only when the size changed.
TEST(HostTelnetFilter, AResizeIsToldOnceTheServerAgreedToNaws) {
    TelnetFilter filter;
    filter.Introduce({{"VT100"}, "", 24, 80});
    std::string reply, data;
    // The size is kept though nothing is sent. When the server agrees below, the reply tells 30 x
    // 100 and not the 24 x 80 given to Introduce.
    filter.SetWindowSize(30, 100, reply);
    EXPECT_EQ(reply, "") << "not agreed yet";
    // The temporary string lives until the call returns, so passing its data pointer is fine here;
    // the 3 is the length of IAC, DO and the option.
    filter.FromLine(Bytes({T::IAC, T::DO, T::OptWindowSize}).data(), 3, data, reply);
    const std::string naws = Bytes({T::IAC, T::SB, T::OptWindowSize, 0, 100, 0, 30, T::IAC, T::SE});
    EXPECT_EQ(reply, Bytes({T::IAC, T::WILL, T::OptWindowSize}) + naws);
    // Replies pile up in the string, so it is emptied before the next check; otherwise the earlier
    // WILL and size would still be in it.
    reply.clear();
    filter.SetWindowSize(30, 100, reply);
    EXPECT_EQ(reply, "") << "the same size";
    // A later change sends the size alone, without a second WILL, because the option is already
    // agreed.
    filter.SetWindowSize(50, 160, reply);
    EXPECT_EQ(reply, Bytes({T::IAC, T::SB, T::OptWindowSize, 0, 160, 0, 50, T::IAC, T::SE}));
}

// --size and comm.ini's "ScreenSize": auto or ROWSxCOLS within the limits;
// the option before the profile before the emulation's own (the window's for
// VT100, 25 x 80 for ANSI-BBS); a profile value that does not read is left
// aside with a warning. Without a window to follow (no terminal here) auto
// is 24 x 80; a windowed terminal's line starts at 24 x 80.
TEST(HostTerminalScreen, TheOptionThenTheProfileThenTheEmulationsOwn) {
    using screen_size::Parse;
    // The first half guards the second: Parse gives an empty optional for text it refuses, and
    // that must not be dereferenced.
    EXPECT_TRUE(Parse("auto") && Parse("auto")->followsWindow);
    EXPECT_EQ(Parse("43x132")->fixed, (screen_size::Size{43, 132}));
    // The near misses fix the edges: 23 rows, 79 columns and 401 of either are refused. A trailing
    // third number is refused too and not ignored, and AUTO shows that the word is matched in
    // lower case.
    for (const char* bad :
         {"", "43", "x132", "43x", "23x80", "24x79", "401x80", "24x401", "43x132x1", "-1x80", "AUTO"})
        EXPECT_FALSE(Parse(bad)) << bad;
    // `spelled` is the choice that was made and `first` the size the line starts with. They part
    // in the windowed case, where the choice is 50x160 but the line still starts at 24 x 80.
    struct Case {
        const char* what;
        std::optional<screen_size::Choice> option;
        const char* profile;
        Emulation emulation;
        bool textMode;
        const char* spelled;
        screen_size::Size first;
        bool warned;
    } cases[] = {
        {"VT100 by itself", std::nullopt, "", Emulation::Vt100, true, "auto", {24, 80}, false},
        {"ANSI-BBS by itself", std::nullopt, "", Emulation::AnsiBbs, true, "25x80", {25, 80}, false},
        {"the profile's", std::nullopt, "30x100", Emulation::AnsiBbs, true, "30x100", {30, 100}, false},
        {"the option before the profile",
         Parse("auto"),
         "30x100",
         Emulation::AnsiBbs,
         true,
         "auto",
         {24, 80},
         false},
        {"a damaged profile value", std::nullopt, "big", Emulation::AnsiBbs, true, "25x80", {25, 80}, true},
        {"a windowed terminal", Parse("50x160"), "", Emulation::Vt100, false, "50x160", {24, 80}, false},
    };
    for (const Case& c : cases) {
        std::string warning;
        TerminalScreen screen = ChooseTerminalScreen(c.option, c.profile, c.emulation, c.textMode, warning);
        EXPECT_EQ(screen_size::Spelled(screen.choice), c.spelled) << c.what;
        // (Run on a terminal, auto takes that terminal's size.)
        if (!(screen.choice.followsWindow && c.textMode && isatty(STDOUT_FILENO))) {
            // Skipped when the choice follows a real terminal's window, since the result would
            // then depend on where the tests are run. A windowed terminal is compared even there,
            // because its first size does not come from this window.
            EXPECT_EQ(screen.first, c.first) << c.what;
        }
        // Comparing both ways catches a warning that is missing as well as one given for a good or
        // absent profile value.
        EXPECT_EQ(!warning.empty(), c.warned) << c.what << ": " << warning;
    }
}

TEST(HostTelnetFilter, OutgoingDataDoublesIacAndSendsABareCrAsCrNulUntilBinary) {
    // The input of the first case is written as two literals because a hex escape takes in the hex
    // digits that follow it, and the letter a is one. The "ls\r" case shows that a CR ending the
    // input gets its NUL at once and does not wait for a next byte.
    struct Case {
        const char* what;
        bool binary;  // the server asked us for BINARY first
        std::string in, out;
    } cases[] = {
        {"IAC doubled", false,
         "\xFF"
         "a\xFF",
         Bytes({0xFF, 0xFF, 'a', 0xFF, 0xFF})},
        {"bare CR", false, "ls\r", Bytes({'l', 's', '\r', 0})},
        {"CR before a character", false, "\rx", Bytes({'\r', 0, 'x'})},
        {"CR LF kept", false, "a\r\nb", "a\r\nb"},
        {"binary: CR as it is", true, "ls\r\rx", "ls\r\rx"},
        {"binary: IAC still doubled", true, "\xFF\r", Bytes({0xFF, 0xFF, '\r'})},
    };
    for (const Case& c : cases) {
        TelnetFilter filter;
        if (c.binary) {
            std::string data, reply;
            // BINARY is agreed for each direction by itself. DO asks us to send binary and so
            // changes ToLine; the server's own WILL, tried in the first test, changes how FromLine
            // reads CR NUL.
            filter.FromLine(Bytes({T::IAC, T::DO, T::OptBinary}).data(), 3, data, reply);
            // An ASSERT, because without the agreement the output checked below would be that of
            // the ordinary mode.
            ASSERT_EQ(reply, Bytes({T::IAC, T::WILL, T::OptBinary}));
        }
        std::string out;
        filter.ToLine(c.in.data(), c.in.size(), out);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(HostUtf8Transcoder, EachCharacterFromTheLineIsOneCellOrNone) {
    // A well-formed character without a cell gives one question mark, however many bytes it has,
    // but malformed input gives one for each byte: the last case is 2 + 3 + 4 bytes and nine
    // marks. A sequence cut short by ESC must not eat it, or the escape sequence would show as
    // text. U+009B becomes a mark because some terminals take that byte as the start of a control
    // sequence.
    struct Case {
        const char* what;
        std::string in, cells;
    } cases[] = {
        {"text and escapes", "caf\xC3\xA9 \x1b[1mok", "caf\x82 \x1b[1mok"},
        {"no cell: one stand-in", "\xE2\x82\xAC|\xE4\xB8\xAD|\xF0\x9F\x98\x80", "?|?|?"},
        {"box drawing and blocks", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\xE2\x96\x88", "\xDA\xC4\xBF\xDB"},
        {"no-break space", "\xC2\xA0", "\xFF"},
        {"look-alikes", "\xE2\x80\x90\xE2\x80\x99\xE2\x80\x9C\xE2\x80\xA2", "-'\"\xF9"},
        {"combining mark dropped", "e\xCC\x81\xEF\xBB\xBFx", "ex"},
        {"C1 control is no control",
         "\xC2\x9B"
         "2J",
         "?2J"},
        {"raw byte", "\xE9t\xFF", "?t?"},
        {"cut short by a control", "\xE2\x82\x1b[m", "??\x1b[m"},
        {"overlong, surrogate, past U+10FFFF", "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", "?????????"},
    };
    for (const Case& c : cases) {
        // Whole, and cut after every byte.
        for (std::size_t cut : {c.in.size(), std::size_t{1}}) {
            // Cut into single bytes, the first part of a character must wait in the transcoder for
            // the rest. A new object for each pass keeps such a remainder out of the next case.
            Utf8Transcoder transcoder;
            std::string cells;
            for (std::size_t at = 0; at < c.in.size(); at += cut)
                transcoder.FromLine(c.in.data() + at, std::min(cut, c.in.size() - at), cells);
            EXPECT_EQ(cells, c.cells) << c.what << ", pieces of " << cut;
        }
    }
}

TEST(HostUtf8Transcoder, TheTerminalsBytesGoToTheLineAsUtf8) {
    std::string out;
    // Each byte from the terminal is a whole character, so this direction is static and holds
    // nothing between calls. As in code page 437, 0x82 is e with an acute accent, 0xFF the
    // no-break space and 0xC9 a double-line corner; ESC, the letters and CR pass unchanged.
    std::string keys = "\x82\xFF\xC9\x1b[A\r";
    Utf8Transcoder::ToLine(keys.data(), keys.size(), out);
    EXPECT_EQ(out, "\xC3\xA9\xC2\xA0\xE2\x95\x94\x1b[A\r");
}

TEST(HostPipeMessage, RecordsAreLittleEndianAndZeroFilled) {
    // A short record is three 32-bit numbers, the code and two parameters, lowest byte first:
    // 0x01020304 goes out as 4, 3, 2, 1.
    EXPECT_EQ(PipeMessage::Short(TM_SET_PRIORITY, 0x01020304, 5).Encode(),
              Bytes({19, 0, 0, 0, 4, 3, 2, 1, 5, 0, 0, 0}));
    std::string record = PipeMessage::Long(TM_CLIPBOARD_DATA, 900, 2, "hi", 2).Encode();
    // A long record has a fixed size, the 12 bytes of the numbers and 900 of data, even when two
    // bytes are used. In the next check 900 is 3 * 256 + 132, hence 0x84, 3.
    ASSERT_EQ(record.size(), 912u);
    EXPECT_EQ(record.substr(0, 14), Bytes({7, 0, 0, 0, 0x84, 3, 0, 0, 2, 0, 0, 0, 'h', 'i'}));
    // The unused space must be zero, so that nothing left over in memory travels with the record.
    EXPECT_EQ(record.find_first_not_of('\0', 14), std::string::npos);

    // Eleven bytes are one short of the three numbers, so there is no record to decode.
    EXPECT_FALSE(PipeMessage::Decode(record.data(), 11));
    // The length of 6 counts the closing zero of "vt100"; Text stops before it.
    std::string name = PipeMessage::Long(TM_TERM_NAME, 0, 0, "vt100", 6).Encode();
    EXPECT_EQ(PipeMessage::Decode(name.data(), name.size())->Text(), "vt100");
    // With no zero in the data, Text must end at the 900 bytes of the data area and not read past
    // the record.
    std::string unterminated(912, 'x');
    EXPECT_EQ(PipeMessage::Decode(unterminated.data(), 912)->Text().size(), 900u);
}

TEST(HostClipboardPieces, CopyIsCheckedPieceByPiece) {
    Clipboard clipboard;
    // The count announced covers the closing zero, so "abc" is 4. A piece carries its offset and
    // then its own length; Text gives the string without the zero once the count is reached.
    ASSERT_TRUE(clipboard.BeginCopy(4));
    EXPECT_TRUE(clipboard.AddPiece(PipeMessage::Long(TM_CLIPBOARD_DATA, 0, 4, "abc", 4)));
    EXPECT_EQ(clipboard.Text(), "abc");

    // Out of order, or past the count: abandoned, the old text kept.
    ASSERT_TRUE(clipboard.BeginCopy(1000));
    // This would be a proper second piece of 1000 bytes, but the one at offset 0 has not come. The
    // copy ends there, and a new BeginCopy is needed before more pieces count.
    EXPECT_FALSE(clipboard.AddPiece(PipeMessage::Long(TM_CLIPBOARD_DATA, 900, 100, "", 0)));
    EXPECT_FALSE(clipboard.Copying());
    ASSERT_TRUE(clipboard.BeginCopy(10));
    EXPECT_FALSE(clipboard.AddPiece(PipeMessage::Long(TM_CLIPBOARD_DATA, 0, 11, "0123456789a", 11)));
    EXPECT_EQ(clipboard.Text(), "abc");

    EXPECT_FALSE(clipboard.BeginCopy(Clipboard::MaxCopy + 1));
    // A count of zero is complete at once without a piece, and it does replace the old text,
    // unlike the abandoned copies above.
    ASSERT_TRUE(clipboard.BeginCopy(0));
    EXPECT_EQ(clipboard.Text(), "");
    // Pasting empty text still makes one piece, of length zero, so whoever sends the pieces has a
    // record to send.
    ASSERT_EQ(clipboard.PastePieces().size(), 1u);
    EXPECT_EQ(clipboard.PastePieces()[0].p2, 0u);
}

TEST(HostOptions, LinesAndTheirSettings) {
    // A value may follow its option as the next word or after an equals sign; both forms are mixed
    // here. Parity is kept as its first letter.
    OptionsResult r = ParseOptions({"--line", "/dev/ttyS0", "--speed=115200", "--parity", "even", "--data",
                                    "7", "--stop", "2", "--flow", "rtscts", "--term", "VIO ANSI"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->line, Options::LineKind::Serial);
    EXPECT_EQ(r.options->serial.speed, 115200u);
    EXPECT_EQ(r.options->serial.parity, 'e');
    EXPECT_EQ(r.options->serial.dataBits, 7u);
    EXPECT_EQ(r.options->serial.stopBits, 2u);
    EXPECT_EQ(r.options->serial.flow, SerialSettings::Flow::RtsCts);
    EXPECT_EQ(r.options->terminal, "VIO ANSI");

    // Words after --exec belong to the program, even those that look like options, so the host's
    // own options have to stand before it.
    r = ParseOptions({"--term", "x", "--exec", "sh", "-c", "echo --line"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->program, (std::vector<std::string>{"sh", "-c", "echo --line"}));

    r = ParseOptions({"--charset", "utf-8", "--tcp", "[::1]:2323", "--telnet"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->host, "::1");
    EXPECT_EQ(r.options->port, "2323");
    EXPECT_EQ(r.options->charset, Charset::Utf8);

    // Besides bad values, these are options that lack what they belong to: --telnet without --tcp,
    // --speed without --line, a second line beside the first, and an option whose value is
    // missing.
    for (std::vector<std::string> bad :
         std::vector<std::vector<std::string>>{{"--tcp", "host"},
                                               {"--tcp", "host:0"},
                                               {"--telnet"},
                                               {"--speed", "9600"},
                                               {"--line", "/dev/x", "--data", "9"},
                                               {"--line", "/dev/x", "--tcp", "h:1"},
                                               {"--exec"},
                                               {"--bogus"},
                                               {"--line"},
                                               {"--priority", "99"},
                                               {"--charset", "latin1"},
                                               {"--priority", "232"}}) {
        EXPECT_FALSE(ParseOptions(bad).options) << bad[0];
    }
}

TEST(HostAddress, SplitAndWrittenBackWithBracketsForIpv6) {
    struct Case {
        const char* text;
        bool valid;
        const char *host, *port;
    } cases[] = {
        {"bbs.example.org:23", true, "bbs.example.org", "23"},
        {"[::1]:42399", true, "::1", "42399"},
        {"[fe80::1%eth0]:23", true, "fe80::1%eth0", "23"},
        {"::1:23", true, "::1", "23"},  // the last colon splits; written back in brackets
        {"[::1]23", false, "", ""},
        {"host:", false, "", ""},
        {"host:65536", false, "", ""},
        {":23", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string host, port;
        ASSERT_EQ(SplitHostPort(c.text, host, port), c.valid) << c.text;
        // After a refusal the two strings are not looked at, so the empty texts in those cases are
        // fillers and promise nothing about what SplitHostPort leaves there.
        if (!c.valid) continue;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    // The brackets come back for a host that itself holds colons, so that the one before the port
    // can be told apart; an IPv4 address gets none.
    EXPECT_EQ(JoinHostPort("::1", "42399"), "[::1]:42399");
    EXPECT_EQ(JoinHostPort("127.0.0.1", "23"), "127.0.0.1:23");
}

TEST(HostTerminalTable, ReadsTheInstallersLayoutAndRejectsACutOne) {
    // An entry starts with two 16-bit lengths, low byte first, that count the closing zeros: "VIO
    // VT100" has 9 characters and gives 10, 0. The high byte is fixed at 0, so names and paths
    // here must stay under 255 characters.
    auto entry = [](const std::string& name, const std::string& path, int kind, int rows) {
        std::string e =
            Bytes({static_cast<int>(name.size() + 1), 0, static_cast<int>(path.size() + 1), 0, kind, 3});
        // The zeros are added as characters; a "\0" literal would be taken as an empty string and
        // add nothing.
        e += name + '\0' + path + '\0';
        e += Bytes({rows, 0, 80, 0, rows, 0, 80, 0});
        return e;
    };
    // The leading byte is the number of entries that follow.
    std::string table = Bytes({2}) + entry("VIO VT100", "/opt/kaltrix/viovtterm.exe", 0, 24) +
                        entry("PM ANSI", "/opt/kaltrix/pmbbsterm.exe", 2, 25);
    std::optional<std::vector<TerminalEntry>> entries = ParseTerminalTable(table);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].displayName, "VIO VT100");
    EXPECT_EQ((*entries)[0].program, "/opt/kaltrix/viovtterm.exe");
    EXPECT_EQ((*entries)[1].kind, 2u);
    EXPECT_EQ((*entries)[1].rows, 25u);
    EXPECT_EQ((*entries)[1].columns, 80u);
    // One missing byte refuses the whole table, including the first entry, which is intact. The
    // empty text below fails too, as it lacks even the count.
    EXPECT_FALSE(ParseTerminalTable(table.substr(0, table.size() - 1)));
    EXPECT_FALSE(ParseTerminalTable(""));
}

namespace {

// The lines a HostLog wrote, without their time stamps.
std::vector<std::string> LoggedLines(const std::function<void(HostLog&)>& write) {
    // An array and not a pointer to a literal, because mkstemp writes the name it picked over the
    // X's.
    char path[] = "/tmp/hostlog-XXXXXX";
    int fd = mkstemp(path);
    // Just the name is wanted, and the file now exists under it; the log opens it again for
    // itself.
    close(fd);
    {
        // The log must be gone before the file is read: a count still pending, such as that of the
        // messages past a minute's share, is written when it closes.
        HostLog log;
        EXPECT_TRUE(log.Open(path));
        write(log);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    // The search starts at 11 to pass the space after the ten-character date and find the one
    // after the time; the text begins one further on. A line without such a space is kept whole,
    // since npos + 1 is 0.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ', 11) + 1));
    unlink(path);
    return lines;
}

}  // namespace

TEST(HostLogFile, RunsOfOneShapeAreFoldedWithTheirCount) {
    std::vector<std::string> lines = LoggedLines([](HostLog& log) {
        // The eight messages differ in their number alone, which makes them one shape. RunLines of
        // them are written and the remaining 3 are held back as a count.
        for (int i = 0; i < 8; ++i) log.Write("ignored record code " + std::to_string(i));
        log.Write("terminal size 24 x 80");
    });
    // The two extra lines are the count and the message that ended the run. The count has to come
    // before that message, or it would seem to speak of the wrong one.
    ASSERT_EQ(lines.size(), HostLog::RunLines + 2);
    EXPECT_EQ(lines[0], "ignored record code 0");
    EXPECT_EQ(lines[HostLog::RunLines], "(3 more messages like the last one)");
    EXPECT_EQ(lines.back(), "terminal size 24 x 80");
}

TEST(HostLogFile, LinesPastAMinutesShareAreCountedNotWritten) {
    std::vector<std::string> lines = LoggedLines([](HostLog& log) {
        // The two texts alternate so that no message has the shape of the one before it; otherwise
        // folding would step in and the limit would not be reached.
        for (unsigned i = 0; i < HostLog::MinuteLines + 10; ++i) log.Write(i % 2 ? "one" : "two");
    });
    ASSERT_EQ(lines.size(), HostLog::MinuteLines + 1);
    EXPECT_EQ(lines.back(), "(10 messages not logged in the last minute)");
}

TEST(HostLogFile, ControlCharactersCannotForgeALine) {
    // The message holds a line break followed by what looks like a new stamp. Written raw it would
    // read back as two lines; spelled out as \x0A it stays inside one.
    std::vector<std::string> lines =
        LoggedLines([](HostLog& log) { log.Write("terminal emulation \"a\n2026-01-01 00:00:00 b\x1b\""); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "terminal emulation \"a\\x0A2026-01-01 00:00:00 b\\x1B\"");
}

// Backspace is DEL where a Unix tty reads the keys (a program, telnet), the
// key map's on raw TCP and serial lines; --backspace wins over the user's
// KALTRIX_BACKSPACE, which wins over the line.
TEST(HostBackspaceChoice, FollowsTheLineUnlessTheUserChose) {
    // `inherited` is the value of the environment variable, null when it is not set. An empty
    // `chosen` means the key map is left as it is. The word counts in either case, and one that is
    // neither DEL nor BS is passed over, so the line decides.
    struct Case {
        std::vector<std::string> args;
        const char* inherited;
        const char* chosen;
    } cases[] = {
        {{}, nullptr, "DEL"},
        {{"--exec", "sh"}, nullptr, "DEL"},
        {{"--tcp", "h:23", "--telnet"}, nullptr, "DEL"},
        {{"--tcp", "h:23"}, nullptr, ""},
        {{"--line", "/dev/ttyS0"}, nullptr, ""},
        {{"--tcp", "h:23"}, "del", "DEL"},
        {{"--exec", "sh"}, "BS", "BS"},
        {{"--exec", "sh"}, "neither", "DEL"},
        {{"--backspace", "bs", "--exec", "sh"}, "DEL", "BS"},
        {{"--backspace=DEL", "--line", "/dev/ttyS0"}, nullptr, "DEL"},
    };
    for (const Case& c : cases) {
        OptionsResult parsed = ParseOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(BackspaceFor(*parsed.options, c.inherited), c.chosen)
            << (c.args.empty() ? "" : c.args[0]) << " " << (c.inherited ? c.inherited : "-");
    }
    // A wrong word on the command line is an error with its own message, unlike one in the
    // environment, which is ignored.
    OptionsResult bad = ParseOptions({"--backspace", "tab"});
    EXPECT_FALSE(bad.options);
    EXPECT_EQ(bad.error, "option --backspace wants del or bs, not tab");
}

// A setting as the text-mode settings screen shows and stores it: texts as
// texts (with their zero), other values in hexadecimal both ways.
TEST(HostSettingsScreen, ValuesShowAndStoreAsTheyWere) {
    // The length is given so that the closing zero is part of the value; that zero is what marks
    // it as a text, and it is not shown.
    EXPECT_EQ(ShownValue(std::string("1024\0", 5)), "1024");
    EXPECT_EQ(ShownValue(std::string("\x01\x02", 2)), "0x0102");
    // The old value, given first, decides the form of the new one: it was a text, so "8" is stored
    // with a zero after it.
    EXPECT_EQ(StoredValue(std::string("4\0", 2), "8"), std::string("8\0", 2));
    EXPECT_EQ(StoredValue(std::string("\x01\x02", 2), "0x0A1b"), std::string("\x0a\x1b", 2));
    // Over a binary value, input that does not read as hexadecimal is not dropped but stored as a
    // text, its four characters and a zero.
    EXPECT_EQ(StoredValue(std::string("\x01\x02", 2), "0xZZ"), std::string("0xZZ\0", 5));
    EXPECT_EQ(StoredValue(std::string("4\0", 2), "0x0A"), std::string("0x0A\0", 5)) << "a text stays a text";
}

// How a transfer ended, in one line: a failure names one reason once (the
// module's own, not the kit's plain "Failed") and the files that did not
// arrive by name; a success each file's line.
TEST(HostTransferOutcome, OneReasonOnceAndTheFilesByName) {
    TransferReport report;
    report.FileLine("a.bin : 100 bytes in 0.010 sec. = 10000 CPS. 0 Errors", FileOutcome::Done);
    report.FileLine("big50.bin : Failed 1 Errors", FileOutcome::Failed);
    // Both messages arrive, but the outcome gives the first as the reason and leaves the plain one
    // out. The file that arrived keeps its whole line, while the failed one is cut down to its
    // name.
    report.MessageLine("User Abort");
    report.MessageLine("Failed");
    EXPECT_EQ(TransferReport::Outcome("ZModem Receive", false, "/d", report.Now()),
              "ZModem Receive: failed into /d; User Abort; a.bin : 100 bytes in 0.010 sec. = 10000 CPS. 0 Errors; "
              "big50.bin not received");
    TransferReport sent;
    // With no message from the module the line has no reason at all, and the empty directory
    // leaves out the "into" part.
    sent.FileLine("x : Failed 0 Errors", FileOutcome::Failed);
    EXPECT_EQ(TransferReport::Outcome("ZModem Send", false, "", sent.Now()), "ZModem Send: failed; x not sent");
    TransferReport done;
    done.FileLine("a.bin : 100 bytes in 0.010 sec. = 10000 CPS. 0 Errors", FileOutcome::Done);
    EXPECT_EQ(TransferReport::Outcome("ZModem Receive", true, "/d", done.Now()),
              "ZModem Receive: completed into /d; a.bin : 100 bytes in 0.010 sec. = 10000 CPS. 0 Errors");
}
