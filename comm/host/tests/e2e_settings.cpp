// kaltrix --settings as a user drives it: the notebook of the modules' pages on
// a virtual X display, a setting changed with the keyboard (xdotool) and
// saved into comm.ini; cancelled or saved unchanged, comm.ini stays as it
// was; without a display, kaltrix lists what the modules keep there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"
#include "testsupport/tmux_server.h"
#include "testsupport/virtual_display.h"

namespace {

using namespace std::chrono_literals;

// The modules find their programs here: m2zmodem beside kaltrix, kermit on PATH.
std::string SearchPath() {
    const char* path = std::getenv("PATH");
    return "PATH=" + std::filesystem::path(testsupport::Bin("kaltrix")).parent_path().string() + ":" +
           (path != nullptr ? path : "/usr/bin:/bin");
}

class SettingsNotebook : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = SearchPath();
        testsupport::WriteFile(ini_, "[ComServer]\nDefDownloadProt=ZModem Receive\n");
    }

    // kaltrix --settings on the display, driven by `keys` once its window is up.
    testsupport::ProgramResult RunWithKeys(const std::vector<std::string>& keys) {
        EXPECT_TRUE(display_.Started()) << "Xvfb did not start";
        auto run = std::async(std::launch::async, [this] {
            testsupport::RunOptions options;
            options.limit = 30s;
            options.captureError = true;
            options.environment = {display_.Environment(), path_, "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=",
                                   "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
            options.cwd = cwd_;
            std::vector<std::string> argv = {testsupport::Bin("kaltrix"), "--settings"};
            argv.insert(argv.end(), arguments_.begin(), arguments_.end());
            return testsupport::RunProgram(argv, options);
        });
        std::string window = Xdotool({"search", "--sync", "--onlyvisible", "--name", "Protocol settings"});
        window = window.substr(0, window.find('\n'));
        EXPECT_FALSE(window.empty());
        Xdotool({"windowactivate", "--sync", window});
        for (const std::string& key : keys) Xdotool({"key", "--window", window, key});
        return run.get();
    }

    std::string Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        testsupport::RunOptions options;
        options.environment = {display_.Environment()};
        options.limit = 20s;
        return testsupport::RunProgram(args, options).out;
    }

    testsupport::VirtualDisplay display_;
    testsupport::TempDir dir_{"settings"};
    std::filesystem::path ini_ = dir_ / "comm.ini";
    std::vector<std::string> arguments_ = {"--ini", ini_.string()};
    std::filesystem::path cwd_;
    std::string path_;
};

// The notebook opens on the first module's page, Internal Protocols, with
// the keyboard on its first control, "Resume" ("ZMRes", set by default).
TEST_F(SettingsNotebook, ASettingChangedAndSavedIsInTheProfile) {
    testsupport::ProgramResult result = RunWithKeys({"space", "alt+s"});
    EXPECT_EQ(result.ExitCode(), 0) << result.err;
    EXPECT_NE(result.out.find("1 setting changed, saved in " + ini_.string()), std::string::npos)
        << result.out;
    std::string ini = testsupport::ReadFile(ini_);
    EXPECT_NE(ini.find("[Internal Protocols]\nZMRes=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[M2Zmodem]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DefDownloadProt=ZModem Receive"), std::string::npos) << ini;
}

// Without --ini the settings go to the user's own comm.ini, made with its
// directory; a comm.ini in the current directory is neither read nor written.
TEST_F(SettingsNotebook, WithoutIniTheUsersProfileIsSavedAndTheCurrentDirectoryIsLeftAlone) {
    cwd_ = dir_ / "here";
    std::filesystem::create_directory(cwd_);
    const std::string planted = "[Internal Protocols]\nZMRes=0\n";
    testsupport::WriteFile(cwd_ / "comm.ini", planted);
    arguments_.clear();
    testsupport::ProgramResult result = RunWithKeys({"space", "alt+s"});
    EXPECT_EQ(result.ExitCode(), 0) << result.err;
    const std::filesystem::path user = dir_ / "config/kaltrix/comm.ini";
    EXPECT_NE(result.out.find("1 setting changed, saved in " + user.string()), std::string::npos) << result.out;
    EXPECT_NE(testsupport::ReadFile(user).find("[Internal Protocols]\nZMRes=0"), std::string::npos)
        << "the default (on) was read, not the planted off, and turned off";
    EXPECT_EQ(testsupport::ReadFile(cwd_ / "comm.ini"), planted);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd_), {}), 1);
}

TEST_F(SettingsNotebook, CancelledOrUnchangedTheProfileStaysAsItWas) {
    // The modules write the paths of their programs once they find them.
    RunWithKeys({"alt+s"});
    struct Case {
        std::vector<std::string> keys;
        std::string told;
    };
    for (const Case& c :
         {Case{{"space", "alt+c"}, "the settings were not saved"}, Case{{"alt+s"}, "no setting changed"}}) {
        std::string before = testsupport::ReadFile(ini_);
        testsupport::ProgramResult result = RunWithKeys(c.keys);
        EXPECT_EQ(result.ExitCode(), 0) << result.err;
        EXPECT_NE(result.out.find(c.told), std::string::npos) << result.out;
        EXPECT_EQ(testsupport::ReadFile(ini_), before);
    }
}

// Listing changes nothing: the profile stays as it was, and no other
// appears in the current directory.
TEST(SettingsWithoutDisplay, TheModulesKeysAreListed) {
    testsupport::TempDir dir("settings");
    const std::string profile = "[CKermit]\nRecPac=2048\n";
    testsupport::WriteFile(dir / "comm.ini", profile);
    std::filesystem::create_directory(dir / "here");
    testsupport::RunOptions options;
    options.cwd = dir / "here";
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", SearchPath()};
    options.captureError = true;
    testsupport::ProgramResult result = testsupport::RunProgram(
        {testsupport::Bin("kaltrix"), "--settings", "--ini", (dir / "comm.ini").string()}, options);
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_EQ(result.err, "") << "no toolkit warning, no module log";
    EXPECT_EQ(testsupport::ReadFile(dir / "comm.ini"), profile);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "here"));
    EXPECT_NE(result.out.find("there is no display"), std::string::npos) << result.out;
    for (const char* line : {"[Internal Protocols]", "ZMRes=1", "Auto Close=", "SkipDup=", "[CKermit]",
                             "RecPac=2048", "WinSize=4", "[M2Zmodem]", "Priority=0", "Flag=1"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    // Where a module found its program is its own business: no "Path" is kept.
    EXPECT_EQ(result.out.find("Path="), std::string::npos) << result.out;
}

// On a terminal without a display the settings are a menu on the screen:
// WinSize changed from 4 to 8 is saved at once; a Flag of 99, which
// C-Kermit's module does not take whole, is told and the file keeps what the
// module keeps; Esc leaves, and kaltrix says what it saved.
TEST(SettingsWithoutDisplay, OnATerminalAValueIsChangedOnTheScreen) {
    TmuxServer tmux("settings-screen", "set -g status off\n");
    ASSERT_TRUE(tmux.Made());
    const std::filesystem::path ini = tmux.Directory() / "comm.ini";
    testsupport::WriteFile(ini, "[ComServer]\nDefDownloadProt=ZModem Receive\n");
    tmux.Run({"new-session", "-d", "-x", "100", "-y", "30", "-s", "s", "-e", "DISPLAY=", "-e", "WAYLAND_DISPLAY=",
              "-e", SearchPath(), "/bin/sh", "-c",
              testsupport::Bin("kaltrix") + " --settings --ini " + ini.string() + "; echo code=$?; sleep 30"});
    auto screen = [&] { return tmux.Run({"capture-pane", "-p", "-t", "s"}).out; };
    auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 200 && screen().find(text) == std::string::npos; ++i)
            std::this_thread::sleep_for(50ms);
        return screen().find(text) != std::string::npos;
    };
    auto keys = [&](std::vector<std::string> names) {
        for (const std::string& name : names) tmux.Run({"send-keys", "-t", "s", name});
    };
    ASSERT_TRUE(waitFor("WinSize = 4")) << screen();
    // The menu's order: ZMRes, Auto Close, SkipDup, then CKermit's RecPac and WinSize.
    keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(waitFor("[CKermit] WinSize = 4")) << screen();
    keys({"BSpace", "8", "Enter"});
    EXPECT_TRUE(waitFor("WinSize is 8, saved in")) << screen();
    EXPECT_NE(testsupport::ReadFile(ini).find("WinSize=8"), std::string::npos) << testsupport::ReadFile(ini);
    // The module keeps only the low four bits of its Flag.
    keys({"Down", "Enter", "BSpace", "9", "9", "Enter"});
    EXPECT_TRUE(waitFor("CKermit keeps Flag = 3: it does not take 99")) << screen();
    EXPECT_NE(testsupport::ReadFile(ini).find("Flag=3"), std::string::npos) << testsupport::ReadFile(ini);
    keys({"Escape"});
    EXPECT_TRUE(waitFor("code=0")) << screen();
    EXPECT_NE(screen().find("2 settings changed, saved in " + ini.string()), std::string::npos) << screen();
    EXPECT_NE(testsupport::ReadFile(ini).find("DefDownloadProt=ZModem Receive"), std::string::npos);
}

}  // namespace
