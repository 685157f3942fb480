// Shared fixtures of the key-program tests: a scratch directory, running the
// real kmapc and kmaplink in it, and a key object that records its output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "keys/keyrun.h"
#include "keys/loadsave_binfile.h"

extern char** environ;

namespace keystest {

struct ProgramResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Runs bin/<program> with args in directory cwd; stdout and stderr are
// collected separately (stderr through a file, so neither pipe can block).
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& cwd) {
    const std::string path = std::string(KALTRIX_BIN_DIR) + "/" + program;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const std::filesystem::path err_file = cwd / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    ProgramResult result;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    result.out = Drain(out[0]);
    EXPECT_EQ(spawned, 0) << path;
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.err = ReadFile(err_file);
    std::filesystem::remove(err_file);
    return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

// A scratch directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keystest-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Compiles source as <base>.map in dir; returns kmapc's result.
inline ProgramResult Compile(const ScratchDir& dir, const std::string& base, const std::string& source) {
    WriteFile(dir / (base + ".map"), source);
    return RunProgram("kmapc", {base}, dir.path());
}

// Compiles and links one map into <base>.key; fails the test on any error.
inline void BuildKeyFile(const ScratchDir& dir, const std::string& base, const std::string& source) {
    const ProgramResult compiled = Compile(dir, base, source);
    ASSERT_EQ(compiled.status, 0) << compiled.out;
    const ProgramResult linked = RunProgram("kmaplink", {base}, dir.path());
    ASSERT_EQ(linked.status, 0) << linked.out;
}

// Runs the current directory change for the lifetime of the object, so a
// KEY_OBJECT finds <base>.key in the scratch directory first.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InDirectory() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

// Sends standard error to /dev/null for the lifetime of the object.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(2)) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStandardError() {
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

// A key object whose line is a string.
class RecordingKeyObject : public KEY_OBJECT {
public:
    using KEY_OBJECT::KEY_OBJECT;
    void Write(unsigned char c) override {
        sent.push_back(static_cast<char>(c));
        ++writes;
    }
    void Write(unsigned char* s) override {
        sent += reinterpret_cast<char*>(s);
        ++writes;
    }
    void RunRexx(char* file) override { macros.emplace_back(file); }

    std::string Take() {
        std::string taken;
        taken.swap(sent);
        return taken;
    }

    std::string sent;
    int writes = 0;
    std::vector<std::string> macros;
};

inline FLAGS Keystroke(bool ascii_valid, bool scan_valid, bool shift = false, bool cntrl = false,
                       bool alt = false) {
    FLAGS f{};
    f.Shift = shift;
    f.Cntrl = cntrl;
    f.Alt = alt;
    f.AsciiValid = ascii_valid;
    f.ScanValid = scan_valid;
    return f;
}

// A key program read back from <dir>/<base>.kob (or .key with that code).
struct LoadedProgram {
    LOADSAVE_BINFILE binfile;
    KEYPROG_HEADER* header = nullptr;
    KEYPROG_BIN* bin = nullptr;
    short status = -1;

    const KEYBLOCK_HEADER& block_header(short b) const { return header->keyblock_headers[b]; }
    const KEYBLOCK_BIN& block(short b) const { return *bin->keyblocks[b]; }
    const KEY_STATEMENT& statement(short b, short n) const { return bin->keyblocks[b]->key_statements[n]; }
    std::string sendstring(short b, short n) const {
        return &bin->keyblocks[b]->sendstring_data[statement(b, n).sendstring_offset];
    }
};

inline void Load(LoadedProgram& loaded, const ScratchDir& dir, const char* base,
                 short code = ACTION_LOAD_KOB) {
    loaded.binfile.SetDirectory(dir.path().string());
    loaded.binfile.SetFileName(base);
    file_action walk(code);
    loaded.status = loaded.binfile.action(&loaded.header, &loaded.bin, &walk);
}

// The four-line example program: Up sends ESC O A while DECCKM is set.
inline const char* kExampleMap =
    "Mode DECCKM 0\n"
    "KeyBlock DECCKM 1\n"
    "key ScanCode 72 {SendString(\"^[OA\")}\n"
    "}\n";

}  // namespace keystest
