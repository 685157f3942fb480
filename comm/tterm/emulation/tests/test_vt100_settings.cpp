// The settings files: each line read on its own, and whole files read at
// construction from the current directory, including broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/in_directory.h"
#include "testsupport/scoped_environment.h"
#include "testsupport/temp_dir.h"
#include "tterm/emulation/tests/screen_fixture.h"
#include "tterm/emulation/ansibbs_term.h"
#include "tterm/emulation/vt100_settings.h"
#include "tterm/emulation/vt100_term.h"

namespace {

// For a line that changes nothing, the value is the field's default, so a refused line is also
// checked for leaving the field alone.
struct LineCase {
    const char* line;
    bool parses;
    unsigned EmulationSettings::*field;  // null: look at the map or the bell
    unsigned value;
};

// Colours count as in PC attributes: blue 1, green 2, red 4, so magenta is 4 + 1 = 5 and yellow 4
// + 2 = 6. A REM line and a blank one count as parsed although they set nothing; lower case, an
// unknown colour and a bell length of 1001 are refused.
const LineCase kLines[] = {
    {"NORMAL FOREGROUND COLOR GREEN", true, &EmulationSettings::normalForeground, 2},
    {"NORMAL BACKGROUND COLOR = BLUE", true, &EmulationSettings::normalBackground, 1},
    {"UNDERLINE COLOR LIGHT YELLOW", true, &EmulationSettings::underlineColour, 6},
    {"SCROLLBACK FOREGROUND COLOR WHITE", true, &EmulationSettings::scrollBackForeground, 7},
    {"SCROLLBACK BACKGROUND COLOR MAGENTA", true, &EmulationSettings::scrollBackBackground, 5},
    {"NORMAL FOREGROUND COLOR PURPLE", false, &EmulationSettings::normalForeground, 7},
    {"normal foreground color green", false, &EmulationSettings::normalForeground, 7},
    {"REM NORMAL FOREGROUND COLOR RED", true, &EmulationSettings::normalForeground, 7},
    {"BELL LENGTH 400", true, &EmulationSettings::bellLength, 400},
    {"BELL LENGTH 1001", false, &EmulationSettings::bellLength, 250},
    {"BELL LENGTH 12345", false, &EmulationSettings::bellLength, 250},
    {"BELL LENGTH none", false, &EmulationSettings::bellLength, 250},
    {"   ", true, &EmulationSettings::bellLength, 250},
    {"SOMETHING ELSE", false, &EmulationSettings::bellLength, 250},
};

TEST(EmuSettingsLine, KeysValuesAndRejects) {
    for (const LineCase& c : kLines) {
        EmulationSettings s;
        EXPECT_EQ(s.ApplyLine(c.line), c.parses) << c.line;
        EXPECT_EQ(s.*c.field, c.value) << c.line;
    }
}

// Unset stands for both results of a bad line: ApplyLine returns false and ansiColours keeps its
// initial value. ON must be the whole word, as ONE shows, while an equals sign and trailing blanks
// are accepted.
TEST(EmuSettingsLine, AnsiColoursOnOrOff) {
    using Choice = EmulationSettings::Choice;
    const std::pair<const char*, Choice> lines[] = {
        {"ANSI COLORS ON", Choice::On},  {"ANSI COLORS = OFF", Choice::Off}, {"ANSI COLORS OFF  ", Choice::Off},
        {"ANSI COLORS", Choice::Unset}, {"ANSI COLORS ONE", Choice::Unset}, {"ansi colors on", Choice::Unset},
    };
    for (const auto& [line, choice] : lines) {
        EmulationSettings s;
        EXPECT_EQ(s.ApplyLine(line), choice != Choice::Unset) << line;
        EXPECT_EQ(s.ansiColours, choice) << line;
    }
}

// The tables are indexed from 128, so byte 163 is entry 35. One settings object takes all the
// lines, and the last two checks show that the refused ones for 164 and 200 left no mark.
TEST(EmuSettingsLine, MapByteNeedsThreeDigitsRightAfterTheKey) {
    EmulationSettings s;
    EXPECT_TRUE(s.ApplyLine("MAPBYTE163 156"));
    EXPECT_TRUE(s.mapped[163 - 128]);
    EXPECT_EQ(s.highByte[163 - 128], 156);
    EXPECT_FALSE(s.ApplyLine("MAPBYTE 164 156"));  // a blank before the first number
    EXPECT_FALSE(s.ApplyLine("MAPBYTE16 156"));
    EXPECT_FALSE(s.ApplyLine("MAPBYTE100 50"));  // only 128-255 can be mapped
    EXPECT_FALSE(s.ApplyLine("MAPBYTE200 256"));
    EXPECT_FALSE(s.ApplyLine("MAPBYTE200 2560"));
    EXPECT_FALSE(s.ApplyLine("MAPBYTE200"));
    EXPECT_FALSE(s.mapped[164 - 128]);
    EXPECT_FALSE(s.mapped[200 - 128]);
}

TEST(EmuSettingsLine, TheSampleFilesParseCleanly) {
    for (const char* name : {"vt100.ini", "ansibbs.ini"}) {
        const std::string path = std::string(KALTRIX_SOURCE_DIR) + "/comm/tterm/samples/" + name;
        EmulationSettings s;
        // Read puts its complaints on this stream, so a position still at 0 afterwards means that
        // every line was understood.
        std::FILE* note = std::tmpfile();
        s.Read(path.c_str(), note);
        EXPECT_EQ(std::ftell(note), 0) << name << " has a line that does not parse";
        std::fclose(note);
        EXPECT_EQ(s.bellLength, 250u) << name;
    }
}

// Runs the test body with a fresh directory as the first settings place
// (KALTRIX_DATA_DIR), where the settings files are written, and an empty
// user's place.
class EmuSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Made()); }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test reads it.
    void Write(const char* name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    // The order of these three members matters: dir_ is initialised from scratch_, and places_
    // from dir_.
    testsupport::TempDir scratch_{"kaltrix-emu"};
    const std::filesystem::path dir_ = scratch_.path();
    testsupport::ScopedEnvironment places_{{"KALTRIX_DATA_DIR", dir_.string()},
                                           {"XDG_CONFIG_HOME", (dir_ / "no-config").string()}};
};

using Vt100 = screen_fixture::ModelTerminal<VT100Term>;
using Bbs = screen_fixture::ModelTerminal<ASNIbbsTerm>;
constexpr ScreenSize kSize{5, 10};

// The file mixes CR LF with bare LF and leaves its last line open, and each setting still arrives.
// Attribute 0x12 is background 1 in the high half and foreground 2 in the low half.
TEST_F(EmuSettingsFile, Vt100ReadsItsFile) {
    Write("vt100.ini",
          "REM colours\r\n"
          "NORMAL FOREGROUND COLOR GREEN\r\n"
          "NORMAL BACKGROUND COLOR BLUE\r\n"
          "UNDERLINE COLOR RED\n"
          "MAPBYTE163 156\n"
          "BELL LENGTH 100");
    Vt100 t(kSize, kSize);
    EXPECT_EQ(t.normalForeground, 2u);
    EXPECT_EQ(t.normalBackground, 1u);
    EXPECT_EQ(t.Foreground(), 2u);
    EXPECT_EQ(t.CurrentAttribute(), 0x12);
    EXPECT_EQ(t.UnderlineColour(), 4u);
    EXPECT_EQ(t.bellLength, 100u);
    // 163 is mapped to 156, which is 0x9C; 164 has no entry and shows as itself, 0xA4.
    unsigned char bytes[] = {163, 164};
    t.WriteBlock(bytes, 2);
    EXPECT_EQ(screen_fixture::Line(t, 1), "\x9C\xA4");
}

// A vt100.ini in the current directory may have come down the line.
// The VT100's colours: the file's choice when it makes one, else on for a
// program's line only, as the host names it.
TEST_F(EmuSettingsFile, Vt100ColoursFollowTheFileElseTheLine) {
    struct Case {
        const char* file;  // null: none
        const char* line;  // null: not set
        bool colours;
    };
    // The last row has a file that says nothing about colours, which counts as no choice, so the
    // line decides.
    const Case cases[] = {
        {nullptr, "program", true},   {nullptr, "serial", false},      {nullptr, "tcp", false},
        {nullptr, nullptr, false},    {"ANSI COLORS OFF\n", "program", false}, {"ANSI COLORS ON\n", "tcp", true},
        {"BELL LENGTH 100\n", "program", true},
    };
    for (const Case& c : cases) {
        // The row before may have left a file, and a row without one must find none.
        std::filesystem::remove(dir_ / "vt100.ini");
        if (c.file) Write("vt100.ini", c.file);
        testsupport::ScopedEnvironment line;
        // A null line is unset rather than skipped, so that a KALTRIX_LINE in the test run's own
        // environment cannot decide the case.
        if (c.line)
            line.Set("KALTRIX_LINE", c.line);
        else
            line.Unset("KALTRIX_LINE");
        Vt100 t(kSize, kSize);
        EXPECT_EQ(t.ansiColours, c.colours) << (c.file ? c.file : "no file") << ", " << (c.line ? c.line : "no line");
        // SGR 31 asks for red, which is 4 here; with colours off the cell keeps the default 0x07.
        t.Feed("\x1b[31mx");
        EXPECT_EQ(screen_fixture::Attribute(t, 1, 1), c.colours ? 0x04u : 0x07u);
    }
}

// The settings place is empty and a decoy lies in the current directory: if it were read, the
// foreground would be 2 and the bell 100.
TEST_F(EmuSettingsFile, MissingFileGivesTheDefaultsWhateverTheCurrentDirectoryHolds) {
    testsupport::TempDir here{"kaltrix-emu-here"};
    std::ofstream(here / "vt100.ini") << "NORMAL FOREGROUND COLOR GREEN\nBELL LENGTH 100\n";
    testsupport::InDirectory inHere{here.path()};
    Vt100 t(kSize, kSize);
    EXPECT_EQ(t.normalForeground, 7u);
    EXPECT_EQ(t.normalBackground, 0u);
    EXPECT_EQ(t.UnderlineColour(), 2u);
    EXPECT_EQ(t.bellLength, 250u);
}

// Four bad lines give one message, which names the first. The last line is good though it has no
// line end, and its 20 shows that reading went on past the bad ones.
TEST_F(EmuSettingsFile, BrokenFileKeepsTheDefaultsAndSaysSoOnce) {
    std::string junk = "\x01\xff garbage\nNORMAL FOREGROUND COLOR\nBELL LENGTH 99999\n";
    junk += std::string(500, 'x') + "BELL LENGTH 10\n";  // past the line limit: not a setting
    junk += "BELL LENGTH 20";
    Write("vt100.ini", junk);
    EmulationSettings s;
    std::FILE* note = std::tmpfile();
    s.Read("vt100.ini", note);
    std::rewind(note);
    char text[200] = {};
    std::size_t got = std::fread(text, 1, sizeof text - 1, note);
    std::fclose(note);
    EXPECT_EQ(std::string(text, got),
              (dir_ / "vt100.ini").string() + ": line 1 not understood; it and any like it are skipped\n");
    EXPECT_EQ(s.normalForeground, 7u);
    EXPECT_EQ(s.bellLength, 20u);
}

TEST_F(EmuSettingsFile, FileOthersMayWriteIsRefusedAndSaysSo) {
    Write("vt100.ini", "BELL LENGTH 100\n");
    // The mode is set explicitly because a umask usually takes these write bits from a newly
    // created file.
    ASSERT_EQ(chmod((dir_ / "vt100.ini").c_str(), 0666), 0);
    EmulationSettings s;
    std::FILE* note = std::tmpfile();
    s.Read("vt100.ini", note);
    std::rewind(note);
    char text[200] = {};
    std::size_t got = std::fread(text, 1, sizeof text - 1, note);
    std::fclose(note);
    EXPECT_EQ(std::string(text, got),
              "refusing " + (dir_ / "vt100.ini").string() + ": group or others may write to it\n");
    EXPECT_EQ(s.bellLength, 250u);
}

// Both files map 205, to 61 ('=') and to 62 ('>'), so the '=' on the screen tells which one was
// used. 206 has no entry and shows as itself, 0xCE.
TEST_F(EmuSettingsFile, AnsiBbsMapsIntoItsOwnTable) {
    Write("ansibbs.ini", "MAPBYTE205 61\n");
    Write("vt100.ini", "MAPBYTE205 62\n");
    Bbs t(kSize, kSize);
    unsigned char bytes[] = {205, 206};
    t.WriteBlock(bytes, 2);
    EXPECT_EQ(screen_fixture::Line(t, 1), "=\xCE");
    EXPECT_EQ(t.MapEntry(205), 205);  // the VT100's map is not touched
}

}  // namespace
