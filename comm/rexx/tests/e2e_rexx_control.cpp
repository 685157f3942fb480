// The REXX control as a user drives it: on a virtual X display, a right
// click on a running script's record opens the pop-up menu, its "~Stop Prog"
// (typed as its mnemonic) halts that script and its record goes when the
// script has ended; a double click opens a script's output window.
#include "script_control.h"
#include "offscreen_app.h"

#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"
#include "testsupport/virtual_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTreeView>

#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winlib;
using rexx::ContRexxSession;
using rexx::testing::ScriptControl;

// The display and the application on it, for the whole program; the
// application goes before the display.
class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<testsupport::VirtualDisplay>();
        if (!display_->Started()) return;
        setenv("DISPLAY", display_->Name().c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        application_ = std::make_unique<Application>();
        theApplication = application_.get();
    }
    void TearDown() override {
        theApplication = nullptr;
        application_.reset();
        display_.reset();
    }
    bool Started() const { return application_ != nullptr; }
    std::string Environment() const { return display_->Environment(); }

private:
    std::unique_ptr<testsupport::VirtualDisplay> display_;
    std::unique_ptr<Application> application_;
};

auto* const x = static_cast<XEnvironment*>(::testing::AddGlobalTestEnvironment(new XEnvironment));

// A real display under load takes longer than the offscreen tests allow.
bool RunUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    return winlib::testing::RunUntil(done, milliseconds);
}

// xdotool runs beside the window thread, which keeps delivering events.
bool Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    auto run = std::async(std::launch::async, [args] {
        testsupport::RunOptions options;
        options.environment = {x->Environment()};
        return testsupport::RunProgram(args, options).ExitCode();
    });
    return RunUntil([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                    15000) &&
           run.get() == 0;
}

std::string Napper(const std::string& name) {
    return "signal on halt\nsay 'started " + name + "'\ndo forever\n  call nap 20\nend\nhalt:\nexit 0\n";
}

class RexxControlOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x->Started()) << "Xvfb did not start";
        ASSERT_TRUE(macros.Made());
        control = std::make_unique<ScriptControl>(macros.path().string());
        long place[] = {60, 60, 460, 260};
        control->SetPos(place);
        control->window->Show();
        details = WindowWidget(control->Container())->findChild<QTreeView*>();
        ASSERT_NE(details, nullptr);
        for (const std::string& name : names) {
            testsupport::WriteFile(macros / name, Napper(name));
            control->StartProgramFile(name.c_str(), 0, nullptr);
        }
        ASSERT_TRUE(RunUntil([&] { return control->Said().size() == names.size() && details->isVisible(); }));
    }

    std::vector<std::string> Files() {
        std::vector<std::string> files;
        for (int row = 0; row < details->model()->rowCount(); ++row)
            files.push_back(details->model()->index(row, 2).data().toString().toStdString());
        return files;
    }
    // Where a row's "File" cell is on the screen.
    QPoint CellOnScreen(int row) {
        QRect cell = details->visualRect(details->model()->index(row, 2));
        return details->viewport()->mapToGlobal(cell.center());
    }
    bool MoveTo(QPoint at) {
        return Xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    }

    testsupport::TempDir macros{"kaltrix-rexx-x"};
    std::vector<std::string> names{"one.rex", "two.rex", "three.rex"};
    std::unique_ptr<ScriptControl> control;
    QTreeView* details = nullptr;
};

TEST_F(RexxControlOnX, StopProgFromTheRightClickMenuHaltsThatScriptAndItsRecordGoes) {
    EXPECT_EQ(Files(), names);
    ASSERT_TRUE(MoveTo(CellOnScreen(1)));
    ASSERT_TRUE(Xdotool({"click", "3"}));
    ASSERT_TRUE(RunUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    ASSERT_NE(control->popup_record, nullptr);
    EXPECT_STREQ(control->popup_record->file, "two.rex");
    ASSERT_TRUE(Xdotool({"key", "s"}));
    ASSERT_TRUE(RunUntil([&] { return Files().size() == 2; }));
    EXPECT_EQ(Files(), (std::vector<std::string>{"one.rex", "three.rex"}));
    EXPECT_EQ(*control->ended, 1);
}

TEST_F(RexxControlOnX, ADoubleClickOnARecordOpensItsOutputWindow) {
    ASSERT_TRUE(MoveTo(CellOnScreen(2)));
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    ContRexxSession* three = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        three = control->popup_record;
        return three != nullptr && IsWindowVisible(three->session->output_window->Window());
    }));
    EXPECT_STREQ(three->file, "three.rex");
    EXPECT_TRUE(three->core.flRecordAttr & CRA_INUSE);
}

}  // namespace
