/*
 * Checks the profile class against the bytes it leaves on disk: values go in through one
 * ProfileFile and are read back through the same or a fresh one, or the file is compared as text.
 * Directory listings show that no temporary file stays behind. Child processes play the competing,
 * crashing and failing writers, and a replacement for rename lets one of them die just before its
 * new file would take the old one's place. Write calls return 1 for success and 0 for failure,
 * with the reason in error.
 */
#include "corelib/profile.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Set in a child that must die between writing its temporary file and
// putting it in place.
std::atomic<bool> dieAtRename{false};
}  // namespace

// Interposes the C library's rename for corelib, so the crash lands exactly
// between the synced temporary file and the replace.
extern "C" int rename(const char* from, const char* to) {
    // The flag is set only in a forked child, so the parent's own copy stays false and its writes
    // go through. SIGKILL cannot be caught, so no cleanup code gets a chance to run, just as in a
    // real crash.
    if (dieAtRename) raise(SIGKILL);
    // Goes through renameat, because a call to rename from here would come straight back to this
    // function.
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

// Binary mode keeps each byte as stored. A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        path = (dir / "comm.ini").string();
    }

    // Runs body in a child process; returns its wait status.
    template <class Body>
    int InChild(Body body) {
        pid_t child = fork();
        if (child == 0) {
            body();
            // Ends the child here, so that it does not return into the test and run the parent's
            // remaining checks a second time. A body that dies or exits on its own shows in the
            // returned status.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
    std::vector<std::string> DirEntries() {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir scratch_{"profile", testsupport::BuildTreeTempParent()};
    fs::path dir = scratch_.path();
    std::string path;
};

TEST_F(Profile, TextIntAndMissingKeys) {
    ProfileFile ini(path.c_str(), 0);
    ASSERT_EQ(ini.opened, 1);
    EXPECT_EQ(ini.WriteString("Kaltrix", "DownloadLoc", "/home/user/in"), 1u);
    EXPECT_EQ(ini.WriteInt("Kaltrix", "Terminals", -42), 1u);
    char buffer[64];
    // Lengths count the terminating zero: 13 characters and the zero make 14, and the default
    // "fallback" below gives 9.
    EXPECT_EQ(ini.GetString("Kaltrix", "DownloadLoc", buffer, sizeof buffer, "x"), 14u);
    EXPECT_STREQ(buffer, "/home/user/in");
    EXPECT_EQ(ini.GetInt("Kaltrix", "Terminals", 7), -42);
    EXPECT_EQ(ini.GetDataSize("Kaltrix", "Terminals"), 4u);  // "-42" and its zero

    EXPECT_EQ(ini.GetInt("Kaltrix", "Missing", 99), 99);
    EXPECT_EQ(ini.GetInt("Nobody", "Terminals", 5), 5);
    EXPECT_EQ(ini.GetInt("Kaltrix", "DownloadLoc", 3), 3);  // not a number
    EXPECT_EQ(ini.GetString("Kaltrix", "Missing", buffer, sizeof buffer, "fallback"), 9u);
    // The returned length alone cannot tell a default from a stored value; result is 0 when the
    // key was not there.
    EXPECT_EQ(ini.result, 0u);
    EXPECT_STREQ(buffer, "fallback");
    // With room for 5, four characters and the zero are stored, and the return value counts what
    // was stored and not what the key holds.
    EXPECT_EQ(ini.GetString("Kaltrix", "DownloadLoc", buffer, 5, nullptr), 5u);
    EXPECT_STREQ(buffer, "/hom");  // cut to the room, still terminated
    EXPECT_EQ(Slurp(path), "[Kaltrix]\nDownloadLoc=/home/user/in\nTerminals=-42\n\n");
}

TEST_F(Profile, ValuesAndNamesRoundTripExactly) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
    // Lengths are spelled out because a plain literal would stop at its first zero. Some values
    // end in a zero and some do not, and the difference has to survive the trip through the file.
    struct Case {
        std::string app, key, value;
    } cases[] = {
        {"Plain", "Key", std::string("text\0", 5)},
        {"Plain", "Empty text", std::string("\0", 1)},
        {"Plain", "Empty binary", ""},
        {"Binary", "All bytes", allBytes},
        {"Binary", "Ends without zero", "abc"},
        {"Binary", "Zero inside", std::string("a\0b\0", 4)},
        {"Tricky", "=[key]:\\ x", std::string("line\nbreak=[x]\r\t\\x41;\x7f\xff", 23) + '\0'},
        {"Tricky", "[Looks like app]", std::string("  padded  \0", 11)},
        {"Tricky", ";comment-like", std::string("#\0", 2)},
        {"Tricky", " leading", std::string("\\\0", 2)},
        {"App]with\nbreak", "", std::string("empty key\0", 10)},
    };
    {
        ProfileFile ini(path.c_str(), 0);
        for (const Case& c : cases)
            ASSERT_EQ(ini.WriteData(c.app.c_str(), c.key.c_str(), c.value.data(), c.value.size()), 1u)
                << c.key;
    }
    // The first object is gone by now, so the values have to come from the file and not from
    // anything it held in memory.
    ProfileFile ini(path.c_str(), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(ini.GetDataSize(c.app.c_str(), c.key.c_str()), c.value.size()) << c.key;
        // Eight spare bytes make the buffer larger than the value, so the check fails unless
        // GetData lowers length to the true size.
        std::vector<char> buffer(c.value.size() + 8, '@');
        unsigned long length = buffer.size();
        EXPECT_EQ(ini.GetData(c.app.c_str(), c.key.c_str(), buffer.data(), length), 1u) << c.key;
        EXPECT_EQ(std::string(buffer.data(), length), c.value) << c.key;
    }
    // One line per key, one per application, a blank after each application.
    std::string text = Slurp(path);
    // Eleven keys and four applications with two lines each make 19. The line breaks inside names
    // and values must therefore be escaped, or the count would be higher.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11 + 2 * 4);
}

TEST_F(Profile, DeletesAndEnumerates) {
    ProfileFile ini(path.c_str(), 0);
    ini.WriteString("A", "one", "1");
    ini.WriteString("A", "two", "2");
    ini.WriteString("B", "three", "3");
    char names[64];
    // GetData takes the room in length and overwrites it with the size used, so it has to be set
    // again before each call.
    unsigned long length = sizeof names;
    ASSERT_EQ(ini.GetData(nullptr, nullptr, names, length), 1u);
    // A null application lists the applications, and a null key lists the keys of one. Each name
    // ends in a zero and one more closes the list: 2 + 2 + 1 = 5 bytes.
    EXPECT_EQ(std::string(names, length), std::string("A\0B\0\0", 5));
    length = sizeof names;
    ASSERT_EQ(ini.GetData("A", nullptr, names, length), 1u);
    EXPECT_EQ(std::string(names, length), std::string("one\0two\0\0", 9));

    // A null value deletes the key; a null key, as used for "B" below, deletes the whole
    // application. A null application is refused with 0.
    EXPECT_EQ(ini.WriteString("A", "one", nullptr), 1u);
    EXPECT_EQ(ini.GetDataSize("A", "one"), 0u);
    EXPECT_EQ(ini.result, 0u);
    EXPECT_EQ(ini.WriteString("B", nullptr, nullptr), 1u);
    EXPECT_EQ(ini.GetInt("B", "three", -1), -1);
    EXPECT_EQ(ini.GetInt("A", "two", -1), 2);
    EXPECT_EQ(ini.WriteString(nullptr, "k", "v"), 0u);

    char small[2];
    length = sizeof small;
    EXPECT_EQ(ini.GetData("A", "two", small, length), 1u);  // "2" and its zero fit exactly
    ini.WriteString("A", "long", "longer");
    length = sizeof small;
    EXPECT_EQ(ini.GetData("A", "long", small, length), 0u);  // cut: says so
    EXPECT_EQ(length, 2u);
}

TEST_F(Profile, AdoptedHandleReachesTheSameFileAndOutlivesNothing) {
    ProfileFile owner(path.c_str(), 0);
    owner.WriteInt("Xfer", "Retries", 10);
    unsigned long handle = owner.handle;
    {
        // Built from a handle, the object borrows what the owner opened, so opened stays 0. Its
        // destruction leaves the handle usable, as the owner's next read shows.
        ProfileFile adopted(handle);
        EXPECT_EQ(adopted.opened, 0);
        EXPECT_EQ(adopted.GetInt("Xfer", "Retries", 0), 10);
        EXPECT_EQ(adopted.WriteInt("Xfer", "Timeout", 5), 1u);
    }
    EXPECT_EQ(owner.GetInt("Xfer", "Timeout", 0), 5);
    // A number that was never handed out fails with EBADF instead of reaching some other profile.
    ProfileFile stale(12345678);
    EXPECT_EQ(stale.WriteInt("Xfer", "Retries", 1), 0u);
    EXPECT_EQ(stale.error, static_cast<unsigned long>(EBADF));
}

TEST_F(Profile, RelativeNameIsFixedAtOpen) {
    fs::path before = fs::current_path();
    fs::current_path(dir);
    ProfileFile ini("relative.ini", 0);
    // The working directory is restored before the first write, so a name resolved only at write
    // time would put the file in the wrong place.
    fs::current_path(before);
    EXPECT_EQ(ini.WriteString("App", "Key", "here"), 1u);
    EXPECT_TRUE(fs::exists(dir / "relative.ini"));
}

TEST_F(Profile, UserProfileByHandleMinusOne) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    {
        ProfileFile user(static_cast<unsigned long>(-1));
        EXPECT_EQ(user.WriteString("Kaltrix", "Install Dir", "/opt/kaltrix/"), 1u);
        // The handle -1 and HINI_USERPROFILE stand for the same profile, so what one object wrote
        // has to be readable through the other.
        ProfileFile user32(HINI_USERPROFILE);
        char buffer[32];
        user32.GetString("Kaltrix", "Install Dir", buffer, sizeof buffer, "");
        EXPECT_STREQ(buffer, "/opt/kaltrix/");
        ProfileNames names = user.Querry();
        // Lengths include the terminating zero. Querry fills them in although no buffer for the
        // name was given, and userName stays null, so a caller can size its buffers first.
        EXPECT_EQ(names.userNameLength, (dir / "config/kaltrix/user.ini").string().size() + 1);
        EXPECT_EQ(names.userName, nullptr);
        EXPECT_GT(names.systemNameLength, 1u);
    }
    EXPECT_TRUE(fs::exists(dir / "config/kaltrix/user.ini"));

    // Without XDG_CONFIG_HOME the profile is found under .config in HOME. Nothing has created that
    // directory yet, so the write has to make the missing levels itself.
    unsetenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    {
        ProfileFile user(HINI_USERPROFILE);
        EXPECT_EQ(user.WriteInt("Kaltrix", "N", 1), 1u);
    }
    EXPECT_TRUE(fs::exists(dir / "home/.config/kaltrix/user.ini"));
    setenv("HOME", savedHome.c_str(), 1);
    if (oldConfig) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(Profile, TwoProcessesWritingAtOnceKeepEveryKey) {
    constexpr int Keys = 150;
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        pid_t child = fork();
        if (child == 0) {
            // Opened after the fork, so that the two writers share no handle and have only the
            // file in common.
            ProfileFile ini(path.c_str(), 0);
            for (int i = 0; i < Keys; ++i) {
                std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
                // Both writers add keys to one application. A writer that saved from an outdated
                // copy would wipe out the other's latest keys, so all 2 x 150 = 300 have to be
                // found at the end.
                if (ini.WriteInt("Shared", key.c_str(), i) != 1) _exit(1);
            }
            _exit(0);
        }
        writers.push_back(child);
    }
    for (pid_t child : writers) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ProfileFile ini(path.c_str(), 0);
    int missing = 0;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < Keys; ++i)
            if (ini.GetInt("Shared", ("w" + std::to_string(w) + "-" + std::to_string(i)).c_str(), -1) != i)
                ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(DirEntries(), (std::vector<std::string>{"comm.ini"}));
}

TEST_F(Profile, WriterKilledBeforeTheReplaceLeavesTheOldFile) {
    ProfileFile ini(path.c_str(), 0);
    ASSERT_EQ(ini.WriteString("App", "kept", "old value"), 1u);
    std::string before = Slurp(path);

    int status = InChild([&] {
        dieAtRename = true;
        ProfileFile child(path.c_str(), 0);
        child.WriteString("App", "kept", "new value");
    });
    // Also shows that the write really goes through rename: had it replaced the file some other
    // way, the child would have ended normally.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Slurp(path), before);
    char buffer[32];
    ini.GetString("App", "kept", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "old value");

    // The dead writer's lock is gone with it, and its temporary file goes
    // with the next write; no lock file is left beside the profile.
    EXPECT_EQ(ini.WriteString("App", "next", "written"), 1u);
    EXPECT_EQ(DirEntries(), (std::vector<std::string>{"comm.ini"}));
    ini.GetString("App", "kept", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "old value");
}

TEST_F(Profile, FailedWriteReportsAndKeepsTheOldFile) {
    ProfileFile ini(path.c_str(), 0);
    ASSERT_EQ(ini.WriteString("App", "kept", "old"), 1u);
    std::string before = Slurp(path);

    // A file size limit stands in for a full disk.
    int status = InChild([&] {
        // Going past the limit raises SIGXFSZ, which kills the process by default. When it is
        // ignored, the write fails with EFBIG instead, which is the path to be tested.
        signal(SIGXFSZ, SIG_IGN);
        // The 4096-character value cannot fit in 64 bytes. The limit is set in a child so that the
        // test process itself stays unrestricted.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        ProfileFile child(path.c_str(), 0);
        std::string big(4096, 'x');
        unsigned long ok = child.WriteString("App", "big", big.c_str());
        // The child's outcome travels back in its exit code, since a failed expectation there
        // would not be counted in the parent.
        _exit(ok == 0 && child.error == EFBIG ? 0 : 1);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(path), before);
    EXPECT_EQ(DirEntries(), (std::vector<std::string>{"comm.ini"}));

    ProfileFile nowhere((dir / "no-such-dir" / "x.ini").c_str(), 0);
    EXPECT_EQ(nowhere.WriteInt("App", "k", 1), 0u);
    EXPECT_EQ(nowhere.error, static_cast<unsigned long>(ENOENT));

    if (geteuid() != 0) {  // root writes anywhere
        // The profile itself stays writable, but no file can be created in or renamed within the
        // directory, so a write that replaces the file has to fail.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(ini.WriteString("App", "kept", "new"), 0u);
        EXPECT_NE(ini.error, 0u);
        // Restored so that the directory can be used and emptied again.
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(Slurp(path), before);
    }
}

TEST_F(Profile, DamageLosesOnlyTheDamagedLinesAndIsReportedOnce) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage lines", "[App]\ngood=1\nthis is garbage\n\x01\x02\xff\nbad:0G\nalso=2\n"},
        {"broken escapes", "[App]\ngood=1\nbad=\\q\nalso=2\nworse=\\x4"},
        {"over-long line", "[App]\ngood=1\nhuge=" + std::string(3u << 20, 'y') + "\nalso=2\n"},
        {"truncated file", "[App]\ngood=1\nalso=2\nbin:0A0"},
        {"key before any application", "orphan=1\n[App]\ngood=1\nalso=2\n[Broken\nlost=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = (dir / (std::string(c.what) + ".ini")).string();
        std::ofstream(file, std::ios::binary) << c.text;
        ProfileFile ini(file.c_str(), 0);
        // Capturing starts after construction, so the damage has to be reported with the first
        // read.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ini.GetInt("App", "good", 0), 1);
        EXPECT_EQ(ini.GetInt("App", "also", 0), 2);
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(file), std::string::npos) << report;
        // Two reads took place but a single line is expected: the second must not repeat the
        // report. "also" stands after the damage in most cases, which shows that reading goes on
        // past it.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;

        // A write keeps every good key and drops the damage.
        EXPECT_EQ(ini.WriteInt("App", "new", 3), 1u);
        // The same text results in all five cases. In the last one orphan=1 belongs to no
        // application and lost=3 follows a header without its closing bracket, so neither key is
        // kept.
        EXPECT_EQ(Slurp(file), "[App]\ngood=1\nalso=2\nnew=3\n\n");
    }
}

// A profile others may write could carry their settings into ours: it is
// neither read nor rewritten, and it is reported once.
TEST_F(Profile, ProfileOthersMayWriteIsNeitherReadNorRewritten) {
    std::ofstream(path) << "[ComServer]\nDownloadLoc=/tmp/theirs\n";
    // Set explicitly, because the umask usually removes these write bits when a file is created.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ProfileFile ini(path.c_str(), 0);
    testing::internal::CaptureStderr();
    char buffer[64];
    ini.GetString("ComServer", "DownloadLoc", buffer, sizeof buffer, "none");
    EXPECT_STREQ(buffer, "none");
    EXPECT_EQ(ini.WriteString("ComServer", "UploadLoc", "/home/me"), 0u);
    EXPECT_EQ(ini.error, static_cast<unsigned long>(EPERM));
    std::string report = testing::internal::GetCapturedStderr();
    // Both the read and the write were refused, yet only one line appears. The reader just gets
    // its default, while the writer learns the reason from error.
    EXPECT_EQ(report, "Kaltrix: refusing " + path + ": group or others may write to it\n");
    EXPECT_EQ(Slurp(path), "[ComServer]\nDownloadLoc=/tmp/theirs\n");
}

// A profile of several places: each key from the first that holds it, the
// names of all of them listed once, and writes only in the user's file, so
// the system's keys still show through after a save.
TEST_F(Profile, LayersAreReadKeyByKeyAndOnlyTheFirstIsWritten) {
    const fs::path user = dir / "user/kaltrix/comm.ini", system = dir / "system.ini";
    std::ofstream(system) << "[ComServer]\nTerminals=system table\nDefUploadProt=Xmodem Send\n[Install]\nFirstRun=1\n";
    const std::string systemText = Slurp(system);
    // The first path is the one written to; the list gives the order of reading, with the user's
    // file ahead of the system's.
    ProfileFile layered(corelib::ProfileLayers{user.string(), {user.string(), system.string()}, true});
    char buffer[32];
    // The user's file does not exist yet, so a missing layer has to be passed over and not treated
    // as an error.
    layered.GetString("ComServer", "Terminals", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "system table");

    ASSERT_EQ(layered.WriteString("ComServer", "DefUploadProt", "ZModem Send"), 1u);
    ASSERT_EQ(layered.WriteString("PM VT100", "FontSize", "14"), 1u);
    layered.GetString("ComServer", "DefUploadProt", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "ZModem Send");
    layered.GetString("ComServer", "Terminals", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "system table");
    EXPECT_EQ(Slurp(system), systemText);
    // Only the two keys written appear. Copying the system's Terminals in here would freeze its
    // present value and hide later changes to the system file.
    EXPECT_EQ(Slurp(user), "[ComServer]\nDefUploadProt=ZModem Send\n\n[PM VT100]\nFontSize=14\n\n");
    struct stat made;
    ASSERT_EQ(stat(user.parent_path().c_str(), &made), 0);
    // The first write also makes the missing directories, open to the owner alone.
    EXPECT_EQ(made.st_mode & 0777, 0700u);

    std::string names(64, '\0');
    unsigned long length = names.size();
    layered.GetData(nullptr, nullptr, names.data(), length);
    // The system's names come first, in that file's order, and those only the user has follow, so
    // PM VT100 stands after Install. ComServer is in both files but is listed once: 10 + 8 + 9 + 1
    // = 28 bytes.
    EXPECT_EQ(names.substr(0, length), std::string("ComServer\0Install\0PM VT100\0\0", 28));
    length = names.size();
    layered.GetData("ComServer", nullptr, names.data(), length);
    EXPECT_EQ(names.substr(0, length), std::string("Terminals\0DefUploadProt\0\0", 25));
}

// Covers what people type but the writer does not produce: carriage returns, comments after ; or
// #, a last line without a line break, and an application that appears twice. The keys of both
// [Kaltrix] parts count as one set.
TEST_F(Profile, HandWrittenFileIsRead) {
    std::ofstream(path) << "; settings\r\n[Kaltrix]\r\nTerminals=viovtterm\r\n\r\n# "
                           "more\n[Other]\nx=1\n[Kaltrix]\nDefUploadProt=Zmodem";
    ProfileFile ini(path.c_str(), 0);
    char buffer[32];
    ini.GetString("Kaltrix", "Terminals", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "viovtterm");
    ini.GetString("Kaltrix", "DefUploadProt", buffer, sizeof buffer, "");
    EXPECT_STREQ(buffer, "Zmodem");
    EXPECT_EQ(ini.GetInt("Other", "x", 0), 1);
}

}  // namespace
