// libFuzzer target for the key-file reader: every input is written as
// fuzz.key in the current directory and loaded the way a terminal loads it; a
// program that is accepted is then driven with a few keystrokes and mode
// changes.
#include <cstdlib>
#include <fstream>
#include <string>

#include "keys/keyrun.h"

namespace {

class QuietKeyObject : public KEY_OBJECT {
public:
    using KEY_OBJECT::KEY_OBJECT;
    void Write(unsigned char c) override { sent += static_cast<char>(c); }
    void Write(unsigned char* s) override { sent += reinterpret_cast<char*>(s); }
    std::string sent;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::ofstream("fuzz.key", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), size);

    LOADSAVE_BINFILE loader;
    loader.SetFileName("fuzz");
    KEYPROG_HEADER* header = nullptr;
    KEYPROG_BIN* bin = nullptr;
    file_action walk(ACTION_LOAD_KEY);
    if (loader.action(&header, &bin, &walk) != 0) return 0;

    QuietKeyObject keys("fuzz");
    if (!keys.loaded()) std::abort();  // the same bytes must load the same way
    for (const char* mode : {"DECCKM", "LNM", "DECKPAM"}) keys.SetModeValue(mode, 1);
    FLAGS state{};
    state.AsciiValid = 1;
    state.ScanValid = 1;
    for (short scan : {0, 1, 28, 72, 255}) keys.soft_key('a', scan, state);
    return 0;
}
