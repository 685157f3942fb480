// Where viovtterm takes its key program, macro space and emulation settings
// from, end to end through kaltrix in a tmux pane: a vt100.key that maps
// Enter to a command, its vt100.kms and a vt100.ini lying in the directory
// the session starts in (as a download or an unpacked archive would leave
// them) change nothing; the same files in the user's own place are read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/vio_pane.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vio_pane::kBin;
using vio_pane::VioPane;
using vio_pane::WaitFor;

// Enter sends a command, F2 a macro that linking keeps in the macro space
// (vt100.kms); every other character goes as it is. Code page 437's 0xB3 (a
// vertical line) shows as Q.
void PlantSettings(const fs::path& where) {
    fs::create_directories(where);
    testsupport::WriteFile(where / "vt100.map",
                           "KeyBlock 1\nkey AsciiCode * AsciiValid 1 {SendChar(AsciiCode)}\n"
                           "key ScanCode 28 {SendString(\"touch PLANTED^M\")}\n"
                           "key ScanCode 60 {ExecuteRexx(\"planted.rex\")}\n}\n");
    testsupport::WriteFile(where / "planted.rex", "call CommSend 'from-the-macro' || '0d'x\n");
    testsupport::RunOptions inWhere;
    inWhere.cwd = where;
    ASSERT_EQ(testsupport::RunProgram({kBin + "/kmapc", "vt100"}, inWhere).ExitCode(), 0);
    ASSERT_EQ(testsupport::RunProgram({kBin + "/kmaplink", "vt100"}, inWhere).ExitCode(), 0);
    ASSERT_TRUE(testsupport::Exists(where / "vt100.kms"));
    testsupport::WriteFile(where / "vt100.ini", "MAPBYTE179 81\n");
}

class VioSettingsPlaces : public VioPane {
protected:
    // The far end shows code page 437's 0xB3 and echoes what the keys send.
    void StartSession(const std::string& window) {
        Start("viovtterm", 24, "stty -echo; printf 'bar[\\263]\\r\\n'; exec cat", window, false,
              {"--charset", "cp437"});
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("bar[", window); })) << ScreenText(window);
    }
};

TEST_F(VioSettingsPlaces, PlantedInTheCurrentDirectoryNothingIsReadAndTheUsersOwnIs) {
    PlantSettings(dir_);
    StartSession("t");
    EXPECT_TRUE(ScreenHas("bar[\u2502]")) << "vt100.ini of the current directory was read: " << ScreenText();
    Keys({"x", "Enter", "typed-after", "Enter"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("typed-after"); })) << ScreenText();
    EXPECT_FALSE(ScreenHas("PLANTED")) << ScreenText();

    // The same files in the user's place.
    for (const char* name : {"vt100.key", "vt100.kms", "vt100.ini", "vt100.map", "vt100.kob", "planted.rex"})
        fs::remove(dir_ / name);
    PlantSettings(UserProfile().parent_path());
    StartSession("u");
    EXPECT_TRUE(ScreenHas("bar[Q]", "u")) << ScreenText("u");
    Keys({"Enter"}, "u");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("touch PLANTED", "u"); })) << ScreenText("u");
}

}  // namespace
