// The user's download and desktop directories as xdg-user-dir gives them:
// user-dirs.dirs first, then the environment, then the fallback under the
// home; a value that is the home itself, a relative one, or a file others
// could change leaves the fallback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "corelib/user_directories.h"
#include "testsupport/temp_dir.h"

namespace {

// HOME and XDG_CONFIG_HOME in a directory of the test's own; the variable
// XDG_DOWNLOAD_DIR as the test sets it.
class UserDirectories : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.Made());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOWNLOAD_DIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
        }
        setenv("HOME", home_.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOWNLOAD_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    void WriteDirs(const std::string& text, const std::string& config = ".config") {
        std::filesystem::create_directories(home_ / config);
        std::ofstream(home_ / config / "user-dirs.dirs") << text;
    }
    std::string Home() const { return home_.path().string(); }

    testsupport::TempDir home_{"kaltrix-home"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(UserDirectories, TheFileThenTheEnvironmentThenTheFallback) {
    struct Case {
        const char* what;
        const char* file;         // user-dirs.dirs, null for none
        const char* environment;  // XDG_DOWNLOAD_DIR, null for unset
        std::string expected;     // after the home
    } cases[] = {
        {"nothing", nullptr, nullptr, "/Downloads"},
        {"under the home", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n", nullptr, "/Incoming"},
        {"the last assignment", "XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b/\"\n", nullptr,
         "/b"},
        {"other keys and comments", "# x\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n", nullptr, "/Downloads"},
        {"the file wins over the environment", "XDG_DOWNLOAD_DIR=\"$HOME/f\"\n", "/elsewhere", "/f"},
        {"the environment", nullptr, "$HOME/e", "/e"},
        {"the home itself switches it off", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", nullptr, "/Downloads"},
        {"a relative value", "XDG_DOWNLOAD_DIR=\"Downloads2\"\n", "rel", "/Downloads"},
        {"an unclosed value", "XDG_DOWNLOAD_DIR=\"$HOME/x\n", nullptr, "/Downloads"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(home_ / ".config");
        if (c.file != nullptr) WriteDirs(c.file);
        c.environment ? setenv("XDG_DOWNLOAD_DIR", c.environment, 1) : unsetenv("XDG_DOWNLOAD_DIR");
        EXPECT_EQ(corelib::UserDirectory("DOWNLOAD", "Downloads"), Home() + c.expected) << c.what;
    }
    EXPECT_EQ(corelib::UserDirectory("DESKTOP", "Desktop"), Home() + "/Desktop");
}

TEST_F(UserDirectories, AnAbsoluteValueAndTheConfigurationHome) {
    WriteDirs("XDG_DOWNLOAD_DIR=\"/srv/in\"\n", "conf");
    setenv("XDG_CONFIG_HOME", (home_ / "conf").c_str(), 1);
    EXPECT_EQ(corelib::UserDirectory("DOWNLOAD", "Downloads"), "/srv/in");
}

TEST_F(UserDirectories, AFileOthersMayChangeIsNotRead) {
    WriteDirs("XDG_DOWNLOAD_DIR=\"/tmp\"\n");
    chmod((home_ / ".config/user-dirs.dirs").c_str(), 0666);
    EXPECT_EQ(corelib::UserDirectory("DOWNLOAD", "Downloads"), Home() + "/Downloads");
}

}  // namespace
