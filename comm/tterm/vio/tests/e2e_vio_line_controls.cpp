// The line's controls as a serial-console user works them in the text-mode
// terminal: kaltrix with viovtterm in tmux on socat's cable, the command keys
// typed after Ctrl+], the host's answers on the bottom line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "testsupport/socat_cable.h"
#include "testsupport/vio_pane.h"

namespace {

using vio_pane::VioPane;
using vio_pane::WaitFor;

class VioLineControls : public VioPane {
protected:
    void SetUp() override {
        VioPane::SetUp();
        cable_.Plug(dir_);
        ASSERT_TRUE(std::filesystem::exists(cable_.device));
        peer_ = open(cable_.peer.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(peer_, 0);
        StartComm("viovtterm", 25, {"--line", cable_.device}, "w", false);
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", "w") == "1"; }));
        ASSERT_EQ(write(peer_, "console ready\r\n", 15), 15);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("console ready", "w"); })) << Log("w");
    }
    void TearDown() override {
        if (peer_ >= 0) close(peer_);
    }
    // A command key, and the text the host answers with on the bottom line.
    bool Answered(const std::vector<std::string>& keys, const std::string& text) {
        Keys(keys, "w");
        return WaitFor([&] { return ScreenHas(text, "w"); });
    }
    testsupport::SocatCable cable_;
    int peer_ = -1;
};

TEST_F(VioLineControls, BreakModemLinesAndSpeedAnswerOnTheBottomLine) {
    EXPECT_TRUE(Answered({"C-]", "b"}, "break sent")) << Log("w");
    EXPECT_TRUE(Answered({"C-]", "m"}, "DTR RTS | inputs unknown  115200 8N1")) << Log("w");
    EXPECT_TRUE(Answered({"C-]", "t"}, "cannot drop DTR on " + cable_.device)) << "a pseudo-terminal has no DTR";
    Keys({"C-]", "l"}, "w");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Speed and framing", "w"); }));
    EXPECT_TRUE(Answered({"9600 8N2", "Enter"}, "inputs unknown  9600 8N2")) << Log("w");
    EXPECT_TRUE(Answered({"C-]", "h"}, "Send a break")) << "the help lists the line's keys";
    EXPECT_TRUE(ScreenHas("Change the speed and framing", "w"));
}

}  // namespace
