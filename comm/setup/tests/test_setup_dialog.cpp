// The setup dialog as a user drives it: the real installer, copied into a
// prefix of the test's own, on a virtual X display, its buttons clicked and
// its message box answered with xdotool. Run as root, it writes the
// prefix's etc/kaltrix.
// With KALTRIX_SCREENSHOT_DIR set, the dialog at "Done" is saved there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testsupport/wait_for.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"
#include "testsupport/virtual_display.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The dialog's size and its buttons' centres in dialog units, from its
// template (x from the left, y from the bottom).
constexpr double DialogWidth = 237, DialogHeight = 170;
// In dialog units, with y counted up from the bottom edge; Click turns it into window pixels.
struct DialogPoint {
    double x, y;
};
constexpr DialogPoint OkButton{75, 14}, CancelButton{162, 14};

// Each test gets its own display, prefix and home. StartInstaller must come before Click and
// ExitCode, which use window_ and installer_.
class SetupDialog : public ::testing::Test {
protected:
    // The variables are set in the test process itself and stay set after the test; the next SetUp
    // overwrites them with its own paths.
    void SetUp() override {
        ASSERT_TRUE(display_.Started()) << "Xvfb did not start";
        ASSERT_TRUE(root_.Made());
        fs::create_directories(dir_ / "bin");
        fs::create_directories(root_ / "home");
        fs::copy_file(KALTRIX_BIN_DIR "/kaltrix-setup", dir_ / "bin/kaltrix-setup");
        // The installer inherits these: its display, its home and profile.
        ::setenv("DISPLAY", display_.Name().c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "home/.config").c_str(), 1);
        // A runtime directory must be open to its owner alone (0700), whatever the umask gave it.
        // Qt programs complain on stderr otherwise, and one test expects installer.err to be
        // empty.
        fs::create_directory(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
    }

    // Returns once the search for the window ends. An empty window_ means that none was found, so
    // tests check it before they click.
    void StartInstaller() {
        testsupport::ChildOptions options;
        options.cwd = root_.path().string();
        options.log = (root_ / "installer.err").string();
        installer_ = std::make_unique<testsupport::Child>(
            std::vector<std::string>{(dir_ / "bin/kaltrix-setup").string()}, options);
        window_ = FindWindow("Kaltrix -- Setup");
    }

    // Only stdout comes back: a failed xdotool shows as empty output, not as an error. The limit
    // bounds searches with --sync, which otherwise wait until a window matches.
    std::string Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        testsupport::RunOptions options;
        options.environment = {display_.Environment()};
        options.limit = 15s;
        return testsupport::RunProgram(args, options).out;
    }

    // xdotool prints one window id per line and the first is taken; no match gives an empty
    // string.
    std::string FindWindow(const std::string& title) {
        std::string found = Xdotool({"search", "--sync", "--onlyvisible", "--name", title});
        return found.substr(0, found.find('\n'));
    }

    // Scales by the window's real size, so the font or theme may change it. In a window of 474 x
    // 340 pixels OkButton (75, 14) becomes x = 75 * 474 / 237 = 150 and y = 340 - 14 * 340 / 170 =
    // 312, as xdotool counts y from the top.
    void Click(DialogPoint at) {
        std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", window_}));
        long width = 0, height = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stol(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stol(line.substr(7));
        }
        long x = static_cast<long>(at.x * width / DialogWidth);
        long y = static_cast<long>(height - at.y * height / DialogHeight);
        Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
    }

    // Gives the installer 15 seconds to end; -1 stands for one that has not ended by then.
    int ExitCode() {
        int status = -1;
        return installer_->Wait(15000, status) ? status : -1;
    }

    static bool WaitFor(const std::function<bool()>& done) { return testsupport::WaitFor(done); }

    fs::path Folder() const { return root_ / "home/Desktop/Farlight"; }
    // Tests poll this as the sign that the installer has reached its desktop entries; it looks at
    // the files' existence, not their content.
    bool EntriesMade() const {
        return fs::exists(Folder() / "NORVA_COM.desktop") && fs::exists(Folder() / "NORVA_TEL.desktop") &&
               fs::exists(Folder() / "NORVA_INFO.desktop");
    }

    // The order of these members matters: dir_ and system_ are built from root_, and installer_ is
    // destroyed before the directory and the display it uses.
    testsupport::VirtualDisplay display_;
    testsupport::TempDir root_{"kaltrix-setup-dialog"};
    fs::path dir_ = root_ / "Kaltrix suite", system_ = dir_ / "etc/kaltrix";
    std::unique_ptr<testsupport::Child> installer_;
    std::string window_;
};

TEST_F(SetupDialog, OkRunsTheThreeJobsAndExitEnds) {
    StartInstaller();
    ASSERT_FALSE(window_.empty()) << testsupport::ReadFile(root_ / "installer.err");
    Click(OkButton);
    // The checks of modem.lst and comm.ini below do not wait, so they rely on both files being
    // written before the desktop entries.
    ASSERT_TRUE(WaitFor([&] { return EntriesMade(); }));
    EXPECT_TRUE(fs::exists(system_ / "modem.lst"));
    EXPECT_NE(testsupport::ReadFile(system_ / "comm.ini").find("[ComServer]"), std::string::npos);
    std::this_thread::sleep_for(500ms);  // "Done" and "Exit" follow the last job's message
    if (const char* shots = std::getenv("KALTRIX_SCREENSHOT_DIR")) {
        testsupport::RunOptions options;
        options.environment = {display_.Environment()};
        testsupport::RunProgram({"import", "-window", window_, std::string(shots) + "/installer-done.png"},
                                options);
    }
    Click(CancelButton);  // now "Exit"
    EXPECT_EQ(ExitCode(), 0) << testsupport::ReadFile(root_ / "installer.err");
    EXPECT_EQ(testsupport::ReadFile(root_ / "installer.err"), "");
}

TEST_F(SetupDialog, DecliningToOverwriteKeepsTheModemList) {
    fs::create_directories(system_);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // installer starts and OK has something to ask about.
    std::ofstream(system_ / "modem.lst") << "mine";
    StartInstaller();
    ASSERT_FALSE(window_.empty());
    Click(OkButton);
    std::string box = FindWindow("WARNING !");
    ASSERT_FALSE(box.empty());
    Xdotool({"key", "--window", box, "Escape"});  // No
    // Refusing the overwrite skips that one file: the desktop entries and comm.ini are still
    // expected.
    ASSERT_TRUE(WaitFor([&] { return EntriesMade(); }));
    EXPECT_EQ(testsupport::ReadFile(system_ / "modem.lst"), "mine");
    EXPECT_TRUE(fs::exists(system_ / "comm.ini"));
    std::this_thread::sleep_for(500ms);
    Click(CancelButton);
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(SetupDialog, CancelBeforeOkWritesNothing) {
    StartInstaller();
    ASSERT_FALSE(window_.empty());
    Click(CancelButton);
    // Waiting for the exit first means that nothing can be written after the checks below. SetUp
    // makes neither directory, so either one would be the installer's work.
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "etc"));
    EXPECT_FALSE(fs::exists(root_ / "home/Desktop"));
}

}  // namespace
