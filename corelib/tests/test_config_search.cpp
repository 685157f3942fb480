// Where settings are looked for: the places and their order, the current
// directory never, and the trust rule for every file found and its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/config_search.h"
#include "testsupport/in_directory.h"
#include "testsupport/scoped_environment.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// /proc/self/exe links to the running program. Dropping its name and then its directory leaves the
// tree, so /b/bin/t gives /b.
std::string BuildTree() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path().string(); }

// Points the environment at scratch directories: named_ is the place given by its own variable,
// and user_ is the one below XDG_CONFIG_HOME. here_ is not a settings place; it serves as the
// current directory and holds files that are named outright.
class ConfigSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Made());
        fs::create_directories(named_);
        fs::create_directories(config_ / "kaltrix");
        fs::create_directories(here_);
        environment_.Set("KALTRIX_DATA_DIR", named_.string());
        environment_.Set("XDG_CONFIG_HOME", config_.string());
    }

    static void Write(const fs::path& file, mode_t mode = 0644) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "BELL LENGTH 100\n";
        // The mode given when a file is created is cut down by the umask; chmod sets exactly the
        // bits a case asks for, such as 0666.
        chmod(file.c_str(), mode);
    }

    // Declared first because the paths below are built from it, and members are initialised in the
    // order of their declaration.
    testsupport::TempDir scratch_{"kaltrix-places"};
    fs::path named_ = scratch_.path() / "named", config_ = scratch_.path() / "config",
             here_ = scratch_.path() / "here";
    std::string user_ = (config_ / "kaltrix").string();
    testsupport::ScopedEnvironment environment_;
};

TEST_F(ConfigSearch, PlacesComeInTheirOrderAndTheCurrentDirectoryIsNoneOfThem) {
    const std::string tree = BuildTree();
    EXPECT_EQ(corelib::SuitePrefix(), tree);
    EXPECT_EQ(corelib::SettingsPlaces(), (std::vector<std::string>{named_.string(), user_, tree + "/etc/kaltrix",
                                                                    tree + "/share/kaltrix"}));
    environment_.Unset("KALTRIX_DATA_DIR");
    environment_.Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored, as XDG asks
    environment_.Set("HOME", (scratch_.path() / "home").string());
    // An empty variable counts as unset, so the state directory falls back to the one below HOME.
    environment_.Set("XDG_STATE_HOME", "");
    EXPECT_EQ(corelib::UserSettingsDirectory(), (scratch_.path() / "home/.config/kaltrix").string());
    EXPECT_EQ(corelib::UserStateDirectory(), (scratch_.path() / "home/.local/state/kaltrix").string());
    // Without the named place, the user's directory and the two in the tree remain.
    EXPECT_EQ(corelib::SettingsPlaces().size(), 3u);

    Write(here_ / "probe.ini");
    testsupport::InDirectory inHere(here_);
    EXPECT_EQ(corelib::FindSettingsFile("probe.ini").path, "");
    // An empty refusal next to an empty path means that nothing was found, as opposed to a file
    // found and turned down.
    EXPECT_EQ(corelib::FindSettingsFile("probe.ini").refusal, "");
}

TEST_F(ConfigSearch, TheFirstPlaceThatHoldsTheFileWins) {
    // Planted in the second place first, where it must be found; the copy added to the first place
    // later must then win over it.
    Write(config_ / "kaltrix/probe.ini");
    Write(config_ / "kaltrix/scripts/login.cmd");
    EXPECT_EQ(corelib::FindSettingsFile("probe.ini").path, user_ + "/probe.ini");
    EXPECT_EQ(corelib::FindSettingsFile("scripts/login.cmd").path, user_ + "/scripts/login.cmd");
    Write(named_ / "probe.ini");
    EXPECT_EQ(corelib::FindSettingsFile("probe.ini").path, (named_ / "probe.ini").string());
    // The build tree's installed data is the last place.
    EXPECT_EQ(corelib::FindSettingsFile("vt100.key").path, BuildTree() + "/share/kaltrix/vt100.key");
}

// A refused file ends the search with its line: the next place's file does
// not quietly take its part.
TEST_F(ConfigSearch, AFileOrPlaceOthersMayChangeIsRefusedInOneLine) {
    // plant prepares the named place. The expected line starts with "refusing", that place and the
    // refused tail, and must contain why.
    struct Case {
        const char* what;
        const char* name;  // looked for
        void (*plant)(const fs::path& named);
        const char* refused;  // below the named place; "" for the place itself
        const char* why;
    } cases[] = {
        {"a file others may write", "probe.ini", [](const fs::path& n) { Write(n / "probe.ini", 0666); },
         "/probe.ini", "group or others may write to it"},
        {"a place others may write", "probe.ini",
         [](const fs::path& n) {
             Write(n / "probe.ini");
             chmod(n.c_str(), 0777);
         },
         "/probe.ini", "others may write to its directory"},
        {"a place in a directory others may write", "probe.ini",
         [](const fs::path& n) {
             Write(n / "probe.ini");
             // Here the parent is what others may write to, so the refusal names the place itself
             // and the tail is empty.
             chmod(n.parent_path().c_str(), 0777);
         },
         "", "others may write to its directory"},
        {"a subdirectory of the place others may write", "scripts/probe.ini",
         [](const fs::path& n) {
             Write(n / "scripts/probe.ini");
             chmod((n / "scripts").c_str(), 0777);
         },
         "/scripts/probe.ini", "others may write to its directory"},
        {"a FIFO", "probe.ini", [](const fs::path& n) { mkfifo((n / "probe.ini").c_str(), 0600); },
         "/probe.ini", "it is not a regular file"},
    };
    for (const Case& c : cases) {
        // A fresh place for each case, so that modes loosened by one do not reach the next.
        testsupport::TempDir scratch{"kaltrix-refusal"};
        const fs::path named = scratch.path() / "named";
        fs::create_directories(named);
        environment_.Set("KALTRIX_DATA_DIR", named.string());
        // A good copy waits in the user's place. A search that went on past the refused file would
        // return it, so the empty path below shows that the search stopped.
        Write(config_ / "kaltrix" / c.name);
        c.plant(named);
        corelib::FoundSettings found = corelib::FindSettingsFile(c.name);
        EXPECT_EQ(found.path, "") << c.what;
        // rfind with position 0 can match only at the start, which makes this a test of the
        // prefix.
        EXPECT_EQ(found.refusal.rfind("refusing " + named.string() + c.refused + ": ", 0), 0u)
            << c.what << ": " << found.refusal;
        EXPECT_NE(found.refusal.find(c.why), std::string::npos) << c.what << ": " << found.refusal;
        EXPECT_EQ(found.refusal.find('\n'), std::string::npos) << c.what;
        // Takes back the 0777 that one case gave the scratch directory itself.
        chmod(scratch.path().c_str(), 0700);
    }
}

TEST_F(ConfigSearch, ANamedFileMustBeThereAndBeBelieved) {
    // A file asked for by its full name has no next place to try, so its absence is reported as a
    // refusal with the system's reason.
    EXPECT_EQ(corelib::NamedSettingsFile((here_ / "missing.ini").string()).refusal,
              "cannot read " + (here_ / "missing.ini").string() + ": No such file or directory");
    Write(here_ / "mine.ini");
    EXPECT_EQ(corelib::NamedSettingsFile((here_ / "mine.ini").string()).path, (here_ / "mine.ini").string());
    // Write permission for the group alone is enough to be refused.
    Write(here_ / "open.ini", 0664);
    EXPECT_NE(corelib::NamedSettingsFile((here_ / "open.ini").string()).refusal.find("may write to it"),
              std::string::npos);
}

TEST_F(ConfigSearch, APrivateDirectoryIsMadeWithWhatItLacks) {
    // Neither this directory nor the two above it exist yet. The loop checks that a parent made on
    // the way gets the private mode too, not just the last one.
    const fs::path state = scratch_.path() / "state/deep/kaltrix";
    std::string error;
    ASSERT_TRUE(corelib::MakeDirectories(state.string(), 0700, error)) << error;
    for (const fs::path& made : {state, state.parent_path()}) {
        struct stat info;
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    chmod(state.c_str(), 0750);
    EXPECT_TRUE(corelib::MakeDirectories(state.string(), 0700, error));
    struct stat kept;
    ASSERT_EQ(stat(state.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0750u) << "a directory that is there keeps its mode";
    Write(scratch_.path() / "file");
    // Something that is there but is no directory is an error, unlike the existing directory
    // above, which counts as success.
    EXPECT_FALSE(corelib::MakeDirectories((scratch_.path() / "file").string(), 0700, error));
    EXPECT_NE(error.find("is not a directory"), std::string::npos) << error;
}

}  // namespace
