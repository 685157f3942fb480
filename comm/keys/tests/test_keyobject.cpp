// KEY_OBJECT: which statement a keystroke runs, what each action sends, and
// a terminal that keeps working when its key file is missing or broken.
#include <sys/stat.h>

#include "testsupport/scoped_environment.h"

#include "keys_test_support.h"

using namespace keystest;

namespace {

// A key program built in a scratch directory and loaded from there.
class KeyProgram {
public:
    // Macro files named by ExecuteRexx statements must exist when linking.
    explicit KeyProgram(const std::string& source, const std::vector<std::string>& macros = {}) {
        for (const std::string& macro : macros) WriteFile(dir_ / macro, "say 'hello'\n");
        BuildKeyFile(dir_, "prog", source);
        // The variable is set only while this constructor runs, which is enough because the object
        // finds its file during construction.
        testsupport::ScopedEnvironment data{{"KALTRIX_DATA_DIR", dir_.path().string()}};
        keys_ = std::make_unique<RecordingKeyObject>("prog");
    }
    RecordingKeyObject& keys() { return *keys_; }
    std::string Press(short ascii, short scan, FLAGS state = Keystroke(true, true)) {
        keys_->soft_key(ascii, scan, state);
        return keys_->Take();
    }

private:
    TempDir dir_;
    std::unique_ptr<RecordingKeyObject> keys_;
};

// Flags, not a scan code: a key with a valid scan code and no character. The tests pair it with
// other keys than Up too.
const FLAGS kUp = Keystroke(false, true);

}  // namespace

TEST(KeysRuntime, ExampleFollowsDecckm) {
    KeyProgram program(kExampleMap);
    RecordingKeyObject& keys = program.keys();
    ASSERT_TRUE(keys.loaded());
    // The result counts the keystroke itself and each virtual key it presses, not the bytes sent,
    // so it is 1 here although nothing goes out.
    EXPECT_EQ(keys.soft_key(0, 72, kUp), 1);
    EXPECT_EQ(keys.Take(), "");
    EXPECT_EQ(keys.writes, 0);
    keys.SetModeValue("DECCKM", 1);
    keys.soft_key(0, 72, kUp);
    EXPECT_EQ(keys.Take(), "\x1bOA");
    EXPECT_EQ(keys.writes, 1);       // one string write, not three characters
    keys.SetModeValue("decckm", 0);  // names are exact: nothing changes
    EXPECT_EQ(program.Press(0, 72, kUp), "\x1bOA");
}

TEST(KeysRuntime, LaterBlocksAndLaterStatementsTakePrecedence) {
    // Blocks are tried from the last to the first, those whose conditions fail are skipped, and
    // within a block the last matching statement wins. A nested block counts as later than the one
    // around it.
    KeyProgram program(
        "Mode DECCKM 0\n"
        "KeyBlock 1 {\n"
        "  key AsciiCode * AsciiValid 1 {SendChar(AsciiCode)}\n"
        "  key ScanCode 72 {SendString(\"first\")}\n"
        "  key ScanCode 72 {SendString(\"later\")}\n"
        "  key ScanCode 80 {SendString(\"down\")}\n"
        "  KeyBlock DECCKM {\n"
        "    key ScanCode 72 {SendString(\"inner\")}\n"
        "  }\n"
        "}\n"
        "KeyBlock 0 {\n"
        "  key ScanCode 80 {SendString(\"never\")}\n"
        "}\n"
        "KeyBlock 1 {\n"
        "  key AsciiCode 'x' {SendString(\"ex\")}\n"
        "}\n");
    EXPECT_EQ(program.Press(0, 72, kUp), "later");
    EXPECT_EQ(program.Press('x', 45), "ex");  // last block first
    EXPECT_EQ(program.Press('y', 21), "y");   // falls through to the first block
    program.keys().SetModeValue("DECCKM", 1);
    EXPECT_EQ(program.Press(0, 72, kUp), "inner");
    EXPECT_EQ(program.Press(0, 80, kUp), "down");  // the inner block does not define it
}

TEST(KeysRuntime, KeystrokeFieldsMustMatch) {
    // A field that a statement leaves out matches either value; a field it names has to agree with
    // the keystroke.
    KeyProgram program(
        "KeyBlock 1 {\n"
        "  key ScanCode 15 Shift 0 {SendString(\"tab\")}\n"
        "  key ScanCode 15 Shift 1 {SendString(\"backtab\")}\n"
        "  key AsciiCode 'q' Cntrl 1 Alt 0 {SendString(\"cq\")}\n"
        "  key ScanCode 59 ScanValid 1 AsciiValid 0 {SendChar(ScanCode)}\n"
        "  key ScanCode 60 {SendChar(AsciiCode)}\n"
        "}\n");
    EXPECT_EQ(program.Press(9, 15), "tab");
    EXPECT_EQ(program.Press(0, 15, Keystroke(false, true, true)), "backtab");
    EXPECT_EQ(program.Press('q', 16, Keystroke(true, true, false, true)), "cq");
    // Alt is held, so Alt 0 fails. No other statement fits, and a keystroke without a statement
    // sends nothing while a program is loaded.
    EXPECT_EQ(program.Press('q', 16, Keystroke(true, true, false, true, true)), "");
    EXPECT_EQ(program.Press(0, 59, Keystroke(false, true)), "\x3b");
    EXPECT_EQ(program.Press(0, 59, Keystroke(true, true)), "");
    EXPECT_EQ(program.Press('%', 60), "%");
}

// An empty program is still a loaded one, so the character is not passed through as it is when no
// key file could be loaded.
TEST(KeysRuntime, ProgramWithoutBlocksSwallowsKeys) {
    KeyProgram program("Mode DECCKM 0\n");
    ASSERT_TRUE(program.keys().loaded());
    EXPECT_EQ(program.keys().soft_key('a', 30, Keystroke(true, true)), 1);
    EXPECT_EQ(program.keys().Take(), "");
}

// Builds a program in which scan code 1 presses V1, each virtual key presses the next and the last
// one sends '!'. For 2, the keystroke presses V1, V1 presses V2 and V2 sends '!'. The number has
// to be at least 1, because the first statement names V1 in any case.
std::string VirtualKeyChain(int presses) {
    std::string source;
    for (int i = 1; i <= presses; ++i) source += "VirtKey V" + std::to_string(i) + "\n";
    source += "KeyBlock 1 {\n  key ScanCode 1 {PressVirtKey(V1)}\n";
    for (int i = 1; i < presses; ++i)
        source += "  key VirtKey V" + std::to_string(i) + " {PressVirtKey(V" + std::to_string(i + 1) + ")}\n";
    source += "  key VirtKey V" + std::to_string(presses) + " {SendChar('!')}\n}\n";
    return source;
}

TEST(KeysRuntime, VirtualKeyChainStopsAfterTenStatements) {
    KeyProgram nine(VirtualKeyChain(9));  // the keystroke and nine presses: ten statements
    EXPECT_EQ(nine.keys().soft_key(27, 1, Keystroke(true, true)), 10);
    EXPECT_EQ(nine.keys().Take(), "!");
    KeyProgram ten(VirtualKeyChain(10));  // the eleventh statement never runs
    // The '!' would need 1 + 10 = 11 statements. The result is 10 for both chains, so only the
    // missing '!' shows that this one was cut off.
    EXPECT_EQ(ten.keys().soft_key(27, 1, Keystroke(true, true)), 10);
    EXPECT_EQ(ten.keys().Take(), "");
}

TEST(KeysRuntime, ActionsModesMacrosAndKeystrokeReport) {
    KeyProgram program(
        "Mode LOCAL 0\nVirtKey Toggle\n"
        "KeyBlock 1 {\n"
        "  key ScanCode 68 {PressVirtKey(Toggle)}\n"
        "  key VirtKey Toggle {SetModeValue(LOCAL, 1)}\n"
        "  key ScanCode 67 {ExecuteRexx(\"dial.cmd\")}\n"
        "  key ScanCode 66 {SendKeystroke}\n"
        "  key ScanCode 65 {SendString(\"\")}\n"
        "}\n"
        "KeyBlock LOCAL 1 {\n"
        "  key ScanCode 67 {SendString(\"local\")}\n"
        "}\n",
        {"dial.cmd"});
    RecordingKeyObject& keys = program.keys();
    EXPECT_EQ(program.Press(0, 67, kUp), "");
    EXPECT_EQ(keys.macros, std::vector<std::string>{"dial.cmd"});
    // Two statements run: the keystroke presses Toggle, and Toggle's own statement sets LOCAL to
    // 1. That makes the last block active, so key 67 now sends text instead of running the macro.
    EXPECT_EQ(keys.soft_key(0, 68, kUp), 2);
    EXPECT_EQ(keys.mode_value("LOCAL"), 1);
    EXPECT_EQ(program.Press(0, 67, kUp), "local");
    EXPECT_EQ(program.Press(0, 65, kUp), "");  // empty string: nothing read, nothing sent
    // 'B' is character 66, the same number as the scan code pressed here, so both fields show 66.
    EXPECT_EQ(program.Press('B', 66, Keystroke(true, true, true)),
              "AsciiCode=66,  ScanCode=66,\r\nShift=1,  Cntrl=0,  Alt=0\r\n"
              "AsciiValid=1,  ScanValid=1\r\n\r\n");
}

TEST(KeysRuntime, WithoutAKeyProgramCharactersPassUnmapped) {
    TempDir dir;
    testsupport::ScopedEnvironment data{{"KALTRIX_DATA_DIR", dir.path().string()}};
    // The length is given because the data begins with a zero byte, at which a plain literal would
    // end.
    WriteFile(dir / "broken.key", std::string("\0\0\0\x3f\x05\0", 6));
    for (const char* base : {"absent-terminal", "broken"}) {
        SCOPED_TRACE(base);
        // The report is written while the object is constructed, so capturing has to start before
        // that.
        testing::internal::CaptureStderr();
        RecordingKeyObject keys(base);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(keys.loaded());
        EXPECT_NE(report.find(std::string(base) + ".key"), std::string::npos) << report;
        EXPECT_NE(report.find("keys go to the line unmapped"), std::string::npos) << report;
        EXPECT_EQ(keys.soft_key('a', 30, Keystroke(true, true)), 1);
        keys.soft_key(0, 72, Keystroke(false, true));
        keys.SetModeValue("DECCKM", 1);
        // One Take covers both presses: the cursor key added nothing, having no character to pass
        // on, and setting a mode without a program sent nothing either.
        EXPECT_EQ(keys.Take(), "a");
    }
}

// A key file that others may change would send what they chose for a key:
// it is refused with its name, as a broken one is.
TEST(KeysRuntime, KeyFileOthersMayWriteIsRefused) {
    TempDir dir;
    BuildKeyFile(dir, "shared", kExampleMap);
    // chmod comes after the build and is not subject to the umask, so group and others really get
    // write permission.
    ASSERT_EQ(chmod((dir / "shared.key").c_str(), 0666), 0);
    testsupport::ScopedEnvironment data{{"KALTRIX_DATA_DIR", dir.path().string()}};
    testing::internal::CaptureStderr();
    RecordingKeyObject keys("shared");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(keys.loaded());
    EXPECT_EQ(report, "refusing " + dir.path().string() +
                          "/shared.key: group or others may write to it; keys go to the line unmapped\n");
}

// Whatever lies in the current directory may have come down the line: a
// key file there is never loaded, the user's own is, and one named through
// KALTRIX_DATA_DIR comes before it.
TEST(KeysRuntime, KeyFilesComeFromTheSettingsPlacesAndNeverFromTheCurrentDirectory) {
    TempDir here, config, data;
    BuildKeyFile(here, "planted", kExampleMap);
    std::filesystem::create_directories(config / "kaltrix");
    // Built here and then copied, so that mine.key lies in the current directory as well and the
    // path tells which one was loaded.
    BuildKeyFile(here, "mine", kExampleMap);
    std::filesystem::copy_file(here / "mine.key", config / "kaltrix/mine.key");
    InDirectory inHere(here.path());
    testsupport::ScopedEnvironment places{{"XDG_CONFIG_HOME", config.path().string()}};
    // A value inherited from the environment of the test run would be searched before the user's
    // settings directory.
    places.Unset("KALTRIX_DATA_DIR");
    testing::internal::CaptureStderr();
    RecordingKeyObject planted("planted");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(planted.loaded());
    EXPECT_NE(report.find("Key program planted.key not found"), std::string::npos) << report;

    RecordingKeyObject mine("mine");
    EXPECT_TRUE(mine.loaded());
    EXPECT_EQ(mine.key_path(), config.path().string() + "/kaltrix/mine.key");

    BuildKeyFile(data, "mine", kExampleMap);
    places.Set("KALTRIX_DATA_DIR", data.path().string());
    RecordingKeyObject named("mine");
    // The copy in the settings directory is still there, so the path proves the order of the
    // places.
    EXPECT_EQ(named.key_path(), data.path().string() + "/mine.key");
}
