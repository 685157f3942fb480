// The suite as a user gets it: installed under a prefix, and as a Debian
// package unpacked into a clean root and removed again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Output {
    int code = -1;
    std::string text;  // stdout and stderr
};

// Runs one program to its end, with a limit of 240 seconds, as installing and packing can take a
// while. The text is all of stdout followed by all of stderr, not the order in which the lines
// appeared.
Output RunProgram(const std::vector<std::string>& args, const fs::path& cwd = {},
                  std::vector<std::string> environment = {}) {
    testsupport::RunOptions options;
    options.cwd = cwd;
    options.environment = std::move(environment);
    options.captureError = true;
    options.limit = std::chrono::seconds(240);
    testsupport::ProgramResult result = testsupport::RunProgram(args, options);
    return {result.ExitCode(), result.out + result.err};
}

class InstalledSuite : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test installs into a directory
    // that was not made.
    void SetUp() override { ASSERT_TRUE(temp_.Made()); }
    testsupport::TempDir temp_{"kaltrix-install"};
    // Declared after temp_, because members are initialised in that order and this one reads
    // temp_.
    const fs::path scratch_ = temp_.path();
};

// Every program starts from the prefix with its libraries found through the
// run path, finds its key files there, and the manual pages read.
TEST_F(InstalledSuite, RunsFromAnyPrefixWithoutLibraryPaths) {
    // The blank shows whether the run path and the file lookups cope with a space in the prefix.
    fs::path prefix = scratch_ / "opt with blank";
    Output install = RunProgram({"cmake", "--install", KALTRIX_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.code, 0) << install.text;
    for (const char* file :
         {"bin/kaltrix", "bin/viovtterm", "bin/viobbsterm", "bin/kmapc", "bin/kmaplink", "bin/giomt",
          "bin/kaltrix-setup", "share/kaltrix/vt100.key", "share/kaltrix/ansibbs.key",
          "share/kaltrix/kxmanual.html", "share/man/man1/kaltrix.1.gz"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        EXPECT_EQ(entry.path().string().find("/tests/"), std::string::npos) << entry.path();
    // kaltrix loads whatever lies in the modules directory: the tests' own modules stay out.
    std::set<std::string> modules;
    for (const auto& entry : fs::directory_iterator(prefix / "lib/kaltrix/modules"))
        modules.insert(entry.path().filename().string());
    // The whole set is compared, so a module too many fails the test just as a missing one does.
    EXPECT_EQ(modules, (std::set<std::string>{"xferint.so", "xferkermit.so", "xferm2z.so"}));

    ::unsetenv("LD_LIBRARY_PATH");
    Output version = RunProgram({(prefix / "bin/kaltrix").string(), "--version"});
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 looks only at the start, so the output has to begin with "kaltrix ".
    EXPECT_EQ(version.text.rfind("kaltrix ", 0), 0u) << version.text;
    for (const auto& program : fs::directory_iterator(prefix / "bin")) {
        // The exit code is left unchecked: the loop is only after the message the dynamic loader
        // prints when a library is not found.
        Output run = RunProgram({program.path().string(), "--help"});
        EXPECT_EQ(run.text.find("error while loading shared libraries"), std::string::npos)
            << program.path() << ": " << run.text;
    }
    for (const char* page : {"kaltrix", "kmapc", "kmaplink", "giomt", "kaltrix-setup"}) {
        // -M limits the search to the prefix, so a page installed on the machine cannot stand in,
        // and cat as the pager keeps man from waiting for a key.
        Output man = RunProgram({"man", "-M", (prefix / "share/man").string(), "-P", "cat", page});
        EXPECT_EQ(man.code, 0) << page << ": " << man.text;
    }
}

// After the installer, a session started from any directory, with none of
// the suite on PATH, loads every protocol module the install holds.
TEST_F(InstalledSuite, AfterTheInstallerASessionAnywhereLoadsEveryModule) {
    fs::path prefix = scratch_ / "opt";
    Output install = RunProgram({"cmake", "--install", KALTRIX_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.code, 0) << install.text;
    // The home and settings directories lie in the scratch directory, which keeps a user's files
    // out of the real home, and PATH names no directory of the prefix.
    const std::vector<std::string> user = {"HOME=" + (scratch_ / "home").string(),
                                           "XDG_CONFIG_HOME=" + (scratch_ / "home/.config").string(),
                                           "PATH=/usr/bin:/bin"};
    Output setup = RunProgram({(prefix / "bin/kaltrix-setup").string(), "--yes"}, prefix / "bin", user);
    ASSERT_EQ(setup.code, 0) << setup.text;

    // The unnamed stream closes at the end of the statement, so the script is complete on disk
    // before the session starts. It lies in scratch_, the session's working directory, and is
    // named there without a path.
    std::ofstream(scratch_ / "quiet.rexx") << "return 0\n";
    Output session = RunProgram({(prefix / "bin/kaltrix").string(), "--term", "none", "--script", "quiet.rexx",
                                 "--log", (scratch_ / "kaltrix.log").string(), "--exec", "/bin/true"},
                                scratch_, user);
    EXPECT_EQ(session.code, 0) << session.text;
    const std::string text = testsupport::ReadFile(scratch_ / "kaltrix.log");
    // The log is read after the session has ended. One "left out" in it fails the test, and the
    // whole log is printed to show what was meant.
    EXPECT_EQ(text.find("left out"), std::string::npos) << text;
    for (const char* protocol : {"ZModem Receive", "m2z-Zmodem Send", "CKERMIT download"})
        EXPECT_NE(text.find(protocol), std::string::npos) << protocol << "\n" << text;
}

// cpack builds the package; dpkg installs it into an empty root, kaltrix runs
// from there, and purging it (its configuration files too) leaves only dpkg's own records.
TEST_F(InstalledSuite, DebianPackageInstallsAndRemovesCleanly) {
    Output pack = RunProgram({"cpack", "-G", "DEB", "-B", (scratch_ / "pkg").string()}, KALTRIX_BUILD_DIR);
    ASSERT_EQ(pack.code, 0) << pack.text;
    fs::path deb;
    // The package's file name is not fixed here, so it is found by its extension; other things
    // cpack leaves in the directory are passed over.
    for (const auto& e : fs::directory_iterator(scratch_ / "pkg"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << pack.text;

    fs::path root = scratch_ / "root";
    // dpkg expects its database under the root it is given, so an empty root needs these
    // directories and a status file. An empty status file means that no package is installed.
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / dir);
    std::ofstream(root / "var/lib/dpkg/status");
    // The empty root holds none of the package's dependencies, hence --force-depends. It has no
    // shell to change root into either, so maintainer scripts are run without chroot.
    std::vector<std::string> dpkg{"dpkg", "--root=" + root.string(), "--force-depends",
                                  "--force-script-chrootless", "--log=" + (scratch_ / "dpkg.log").string()};
    // Copies the common options for each call, so that installing and purging work on the same
    // root and `dpkg` itself stays unchanged.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = dpkg;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    Output install = RunProgram(with({"-i", deb.string()}));
    ASSERT_EQ(install.code, 0) << install.text;
    // Started by its path from outside, with no change of root, so it uses the machine's own
    // loader and system libraries.
    Output version = RunProgram({(root / "usr/bin/kaltrix").string(), "--version"});
    EXPECT_EQ(version.code, 0) << version.text;
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1/kaltrix.1.gz"));

    Output remove = RunProgram(with({"--purge", "kaltrix"}));
    ASSERT_EQ(remove.code, 0) << remove.text;
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(e.path(), root).string();
        // Paths are taken relative to the root: "var/lib/dpkg/status" is passed over, while
        // "usr/bin" would be reported. Directories count as well, so even an empty one left behind
        // fails the test.
        if (relative.rfind("var", 0) != 0) left.push_back(relative);
    }
    // The message after the check is evaluated only when it fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
