// KEY_OBJECT: which statement a keystroke runs, what each action sends, and
// a terminal that keeps working when its key file is missing or broken.
#include <sys/stat.h>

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
        InDirectory here(dir_.path());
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

const FLAGS kUp = Keystroke(false, true);

}  // namespace

TEST(KeysRuntime, ExampleFollowsDecckm) {
    KeyProgram program(kExampleMap);
    RecordingKeyObject& keys = program.keys();
    ASSERT_TRUE(keys.loaded());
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
    EXPECT_EQ(program.Press('q', 16, Keystroke(true, true, false, true, true)), "");
    EXPECT_EQ(program.Press(0, 59, Keystroke(false, true)), "\x3b");
    EXPECT_EQ(program.Press(0, 59, Keystroke(true, true)), "");
    EXPECT_EQ(program.Press('%', 60), "%");
}

TEST(KeysRuntime, ProgramWithoutBlocksSwallowsKeys) {
    KeyProgram program("Mode DECCKM 0\n");
    ASSERT_TRUE(program.keys().loaded());
    EXPECT_EQ(program.keys().soft_key('a', 30, Keystroke(true, true)), 1);
    EXPECT_EQ(program.keys().Take(), "");
}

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
    EXPECT_EQ(keys.soft_key(0, 68, kUp), 2);
    EXPECT_EQ(keys.mode_value("LOCAL"), 1);
    EXPECT_EQ(program.Press(0, 67, kUp), "local");
    EXPECT_EQ(program.Press(0, 65, kUp), "");  // empty string: nothing read, nothing sent
    EXPECT_EQ(program.Press('B', 66, Keystroke(true, true, true)),
              "AsciiCode=66,  ScanCode=66,\r\nShift=1,  Cntrl=0,  Alt=0\r\n"
              "AsciiValid=1,  ScanValid=1\r\n\r\n");
}

TEST(KeysRuntime, WithoutAKeyProgramCharactersPassUnmapped) {
    TempDir dir;
    InDirectory here(dir.path());
    WriteFile(dir / "broken.key", std::string("\0\0\0\x3f\x05\0", 6));
    for (const char* base : {"absent-terminal", "broken"}) {
        SCOPED_TRACE(base);
        testing::internal::CaptureStderr();
        RecordingKeyObject keys(base);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(keys.loaded());
        EXPECT_NE(report.find(std::string(base) + ".key"), std::string::npos) << report;
        EXPECT_NE(report.find("keys go to the line unmapped"), std::string::npos) << report;
        EXPECT_EQ(keys.soft_key('a', 30, Keystroke(true, true)), 1);
        keys.soft_key(0, 72, Keystroke(false, true));
        keys.SetModeValue("DECCKM", 1);
        EXPECT_EQ(keys.Take(), "a");
    }
}

// A key file that others may change would send what they chose for a key:
// it is refused with its name, as a broken one is.
TEST(KeysRuntime, KeyFileOthersMayWriteIsRefused) {
    TempDir dir;
    BuildKeyFile(dir, "shared", kExampleMap);
    ASSERT_EQ(chmod((dir / "shared.key").c_str(), 0666), 0);
    InDirectory here(dir.path());
    testing::internal::CaptureStderr();
    RecordingKeyObject keys("shared");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(keys.loaded());
    EXPECT_NE(report.find("refusing ./shared.key: group or others may write to it"), std::string::npos)
        << report;
}

TEST(KeysRuntime, KeyFileIsFoundThroughKaltrixDataDir) {
    TempDir data;
    BuildKeyFile(data, "elsewhere", kExampleMap);
    TempDir empty;
    InDirectory here(empty.path());
    setenv("KALTRIX_DATA_DIR", data.path().c_str(), 1);
    RecordingKeyObject keys("elsewhere");
    unsetenv("KALTRIX_DATA_DIR");
    EXPECT_TRUE(keys.loaded());
    EXPECT_EQ(keys.key_path(), data.path().string() + "/elsewhere.key");
}
