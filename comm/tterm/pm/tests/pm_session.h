// The windowed terminals' end-to-end fixture: a virtual X display of the
// test's own (Xvfb) and a directory; kaltrix started there with a program on a
// pseudo-terminal and a terminal window; the window found, focused, typed
// into (xdotool) and grabbed (ImageMagick's import); kaltrix's exit and log.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testsupport/wait_for.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/scoped_environment.h"
#include "testsupport/temp_dir.h"
#include "testsupport/virtual_display.h"

namespace termpm_e2e {

using namespace std::chrono_literals;
using testsupport::Bin;
using testsupport::ReadFile;

using testsupport::WaitFor;

inline testsupport::ChildOptions Options(int lineFd = -1) {
    testsupport::ChildOptions options;
    options.lineFd = lineFd;
    return options;
}

class PMSession : public ::testing::Test {
protected:
    explicit PMSession(const std::string& screen = "1280x1024x24") : display_(screen) {}
    void SetUp() override {
        ASSERT_TRUE(display_.Started()) << "Xvfb did not start";
        setenv("DISPLAY", display_.Name().c_str(), 1);
        ASSERT_TRUE(dir_.Made());
        places_.Set("XDG_CONFIG_HOME", (dir_ / "config").string());
        places_.Set("XDG_STATE_HOME", (dir_ / "state").string());
        std::filesystem::create_directories(UserPlace());
        nullFd_ = open("/dev/null", O_RDWR | O_CLOEXEC);
        // A home of the test's own: the user's download directory is made there.
        const char* home = std::getenv("HOME");
        savedHome_ = home != nullptr ? home : "";
        setenv("HOME", (dir_ / "home").c_str(), 1);
    }
    // The user's settings place of the test's sessions, which are the
    // test's own (XDG_CONFIG_HOME and XDG_STATE_HOME in its directory).
    std::filesystem::path UserPlace() const { return dir_ / "config/kaltrix"; }
    void TearDown() override {
        comm_.reset();
        windowManager_.reset();
        clipboardOwner_.reset();
        if (nullFd_ >= 0) close(nullFd_);
        unsetenv("DISPLAY");
        setenv("HOME", savedHome_.c_str(), 1);
    }

    // kaltrix with its standard input and output on /dev/null (as from a
    // desktop entry), the program a shell script run in the test directory.
    void Start(const std::vector<std::string>& terminal, const std::string& script) {
        std::vector<std::string> argv = {Bin("kaltrix"), "--log", (dir_ / "kaltrix.log").string()};
        argv.insert(argv.end(), terminal.begin(), terminal.end());
        argv.insert(argv.end(), {"--exec", "/bin/sh", "-c", script});
        testsupport::ChildOptions options = Options(nullFd_);
        options.cwd = dir_.path().string();
        options.log = (dir_ / "kaltrix.err").string();
        comm_ = std::make_unique<testsupport::Child>(argv, options);
    }
    // openbox on the display, as a desktop user has a window manager; true
    // once it has taken the screen.
    bool StartWindowManager() {
        windowManager_ = std::make_unique<testsupport::Child>(
            std::vector<std::string>{"openbox", "--sm-disable"}, Options());
        return WaitFor([&] {
            return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        });
    }
    // True once the window manager has taken the window over (framed it):
    // from then on its keys, Alt+F4 among them, reach the manager.
    bool Managed(const std::string& window) {
        return WaitFor([&] {
            return Tool({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).find(" = ") != std::string::npos;
        });
    }
    std::string Tool(const std::vector<std::string>& argv) {
        testsupport::RunOptions options;
        options.limit = testsupport::kHangBound;
        return testsupport::RunProgram(argv, options).out;
    }
    // The terminal's window, once it is there.
    std::string Window(const std::string& name) {
        std::string id;
        WaitFor([&] {
            std::istringstream found(
                Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}));
            found >> id;
            return !id.empty();
        });
        return id;
    }
    // The geometry xdotool reports: x, y, width, height.
    std::vector<int> Geometry(const std::string& window) {
        std::istringstream shell(Tool({"xdotool", "getwindowgeometry", "--shell", window}));
        std::vector<int> values(4, -1);
        for (std::string line; std::getline(shell, line);) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = line.substr(0, equals);
            const int value = std::atoi(line.c_str() + equals + 1);
            if (key == "X") values[0] = value;
            if (key == "Y") values[1] = value;
            if (key == "WIDTH") values[2] = value;
            if (key == "HEIGHT") values[3] = value;
        }
        return values;
    }
    // The top-level window that has the keyboard, or "".
    std::string Focused() {
        std::istringstream focused(Tool({"xdotool", "getwindowfocus"}));
        std::string id;
        focused >> id;
        return id;
    }
    // Gives the window the keyboard and returns once the display says it has it.
    void Focus(const std::string& window) {
        WaitFor([&] {
            if (Focused() == window) return true;
            Tool({"xdotool", "windowfocus", window});
            return false;
        });
    }
    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            Tool({"xdotool", "key", "--delay", "30", key});
            std::this_thread::sleep_for(50ms);
        }
    }
    bool Ready(const std::string& flag = "ready") {
        return WaitFor([&] { return testsupport::Exists(dir_ / flag); });
    }
    // kaltrix's exit code once it has ended within the limit.
    std::optional<int> Ended(std::chrono::milliseconds limit = testsupport::kHangBound) {
        int status = -1;
        if (!comm_->Wait(static_cast<int>(limit.count()), status)) return std::nullopt;
        return status;
    }
    std::string Log() { return ReadFile(dir_ / "kaltrix.log") + ReadFile(dir_ / "kaltrix.err"); }
    QImage Grab(const std::string& window) {
        const std::string file = (dir_ / "grab.png").string();
        Tool({"import", "-window", window, file});
        return QImage(QString::fromStdString(file));
    }

    // The first pixel row of a grabbed window's cells: below the menu bar,
    // where the black of the screen starts.
    static int ScreenTop(const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(0, y) == QColor(0, 0, 0)) return y;
        return -1;
    }

    testsupport::VirtualDisplay display_;
    testsupport::TempDir dir_{"termpm-e2e"};
    testsupport::ScopedEnvironment places_;
    int nullFd_ = -1;
    std::string savedHome_;
    std::unique_ptr<testsupport::Child> comm_;
    std::unique_ptr<testsupport::Child> clipboardOwner_;
    std::unique_ptr<testsupport::Child> windowManager_;
};

}  // namespace termpm_e2e
