// Shared fixtures of the key-program tests: running the real kmapc and
// kmaplink in a directory of the test's own, and a key object that records
// its output.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "keys/keyrun.h"
#include "keys/loadsave_binfile.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

namespace keystest {

using testsupport::InDirectory;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Runs the build tree's bin/<program> with args in directory cwd; standard
// output and standard error are collected apart.
inline ProgramResult RunTool(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& cwd) {
    std::vector<std::string> argv{testsupport::Bin(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramResult result = testsupport::RunProgram(argv, {.cwd = cwd, .captureError = true});
    EXPECT_TRUE(result.finished) << argv[0];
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

// Compiles source as <base>.map in dir; returns kmapc's result.
inline ProgramResult Compile(const TempDir& dir, const std::string& base, const std::string& source) {
    WriteFile(dir / (base + ".map"), source);
    return RunTool("kmapc", {base}, dir.path());
}

// Compiles and links one map into <base>.key; fails the test on any error.
inline void BuildKeyFile(const TempDir& dir, const std::string& base, const std::string& source) {
    const ProgramResult compiled = Compile(dir, base, source);
    ASSERT_EQ(compiled.ExitCode(), 0) << compiled.out;
    const ProgramResult linked = RunTool("kmaplink", {base}, dir.path());
    ASSERT_EQ(linked.ExitCode(), 0) << linked.out;
}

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

inline void Load(LoadedProgram& loaded, const TempDir& dir, const char* base, short code = ACTION_LOAD_KOB) {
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
