// The suite as a user gets it: installed under a prefix, and as a Debian
// package unpacked into a clean root and removed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Output {
    int code = -1;
    std::string text;  // stdout and stderr together
};

// Runs a program (no shell) with a time limit.
Output RunProgram(std::vector<std::string> args, const fs::path& scratch, const std::string& cwd = "") {
    fs::path out = scratch / "output";
    pid_t pid = ::fork();
    if (pid == 0) {
        if ((!cwd.empty() && ::chdir(cwd.c_str()) != 0) || !std::freopen(out.c_str(), "w", stdout) ||
            ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            ::_exit(127);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::alarm(240);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(out);
    Output result;
    result.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class InstalledSuite : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kaltrix-install-XXXXXX";
        scratch_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(scratch_); }
    fs::path scratch_;
};

// Every program starts from the prefix with its libraries found through the
// run path, finds its key files there, and the manual pages read.
TEST_F(InstalledSuite, RunsFromAnyPrefixWithoutLibraryPaths) {
    fs::path prefix = scratch_ / "opt with blank";
    Output install = RunProgram({"cmake", "--install", KALTRIX_BUILD_DIR, "--prefix", prefix.string()}, scratch_);
    ASSERT_EQ(install.code, 0) << install.text;
    for (const char* file :
         {"bin/comm", "bin/viovtterm", "bin/viobbsterm", "bin/kmapc", "bin/kmaplink", "bin/giomt",
          "bin/installer", "share/kaltrix/vt100.key", "share/kaltrix/ansibbs.key",
          "share/kaltrix/kxmanual.html", "share/man/man1/comm.1"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        EXPECT_EQ(entry.path().string().find("/tests/"), std::string::npos) << entry.path();

    ::unsetenv("LD_LIBRARY_PATH");
    Output version = RunProgram({(prefix / "bin/comm").string(), "--version"}, scratch_);
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.text.rfind("comm (Kaltrix) ", 0), 0u) << version.text;
    for (const auto& program : fs::directory_iterator(prefix / "bin")) {
        Output run = RunProgram({program.path().string(), "--help"}, scratch_, scratch_.string());
        EXPECT_EQ(run.text.find("error while loading shared libraries"), std::string::npos)
            << program.path() << ": " << run.text;
    }
    for (const char* page : {"comm", "kmapc", "kmaplink", "giomt", "installer"}) {
        Output man = RunProgram({"man", "-M", (prefix / "share/man").string(), "-P", "cat", page}, scratch_);
        EXPECT_EQ(man.code, 0) << page << ": " << man.text;
    }
}

// cpack builds the package; dpkg installs it into an empty root, comm runs
// from there, and removing it leaves only dpkg's own records.
TEST_F(InstalledSuite, DebianPackageInstallsAndRemovesCleanly) {
    Output pack = RunProgram({"cpack", "-G", "DEB", "-B", (scratch_ / "pkg").string()}, scratch_, KALTRIX_BUILD_DIR);
    ASSERT_EQ(pack.code, 0) << pack.text;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(scratch_ / "pkg"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << pack.text;

    fs::path root = scratch_ / "root";
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / dir);
    std::ofstream(root / "var/lib/dpkg/status");
    std::vector<std::string> dpkg{"dpkg", "--root=" + root.string(), "--force-depends",
                                  "--force-script-chrootless", "--log=" + (scratch_ / "dpkg.log").string()};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = dpkg;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    Output install = RunProgram(with({"-i", deb.string()}), scratch_);
    ASSERT_EQ(install.code, 0) << install.text;
    Output version = RunProgram({(root / "usr/bin/comm").string(), "--version"}, scratch_);
    EXPECT_EQ(version.code, 0) << version.text;
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1/comm.1"));

    Output remove = RunProgram(with({"-r", "kaltrix"}), scratch_);
    ASSERT_EQ(remove.code, 0) << remove.text;
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(e.path(), root).string();
        if (relative.rfind("var", 0) != 0) left.push_back(relative);
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
