// libFuzzer target for the key-file reader: every input is written as a key
// file and loaded the way a terminal loads it; a program that is accepted is
// then driven with a few keystrokes and mode changes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "keys/keyrun.h"

namespace {

class QuietKeyObject : public KEY_OBJECT {
public:
    using KEY_OBJECT::KEY_OBJECT;
    void Write(unsigned char c) override { sent += static_cast<char>(c); }
    void Write(unsigned char* s) override { sent += reinterpret_cast<char*>(s); }
    std::string sent;
};

const std::filesystem::path& ScratchDirectory()
{
    static const std::filesystem::path directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "keysfuzz-XXXXXX").string();
        std::filesystem::path made = mkdtemp(pattern.data());
        std::filesystem::current_path(made);  // the key object looks in the current directory first
        std::atexit([] { std::filesystem::remove_all(ScratchDirectory()); });
        return made;
    }();
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::filesystem::path file = ScratchDirectory() / "fuzz.key";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    LOADSAVE_BINFILE loader;
    loader.SetDirectory(ScratchDirectory().string());
    loader.SetFileName("fuzz");
    KEYPROG_HEADER* header = nullptr;
    KEYPROG_BIN* bin = nullptr;
    file_action walk(ACTION_LOAD_KEY);
    if (loader.action(&header, &bin, &walk) != 0)
        return 0;

    QuietKeyObject keys("fuzz");
    if (!keys.loaded())
        std::abort();  // the same bytes must load the same way
    for (const char* mode : {"DECCKM", "LNM", "DECKPAM"})
        keys.SetModeValue(mode, 1);
    FLAGS state{};
    state.AsciiValid = 1;
    state.ScanValid = 1;
    for (short scan : {0, 1, 28, 72, 255})
        keys.soft_key('a', scan, state);
    return 0;
}
