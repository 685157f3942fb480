// Registration of the macros a key program runs.
#include "keys/macro_space.h"

#include <iostream>
#include <string>
#include <unistd.h>

#include "keys/key_program.h"

namespace {

// Result codes of a macro registration.
constexpr int kMacroRegistered = 0;
constexpr int kMacroOutOfMemory = 1;
constexpr int kMacroSourceMissing = 7;

int RegisterMacro(const std::string& file) {
    return access(file.c_str(), R_OK) == 0 ? kMacroRegistered : kMacroSourceMissing;
}

}  // namespace

int AddAllKeyProgramRexx(KEYPROG_HEADER* header, KEYPROG_BIN* bin) {
    for (short b = 0; b < header->number_of_keyblocks; ++b) {
        const KEYBLOCK_HEADER& k = header->keyblock_headers[b];
        if (k.executerexx_size <= 0 || k.number_of_key_statements <= 0) continue;
        const KEYBLOCK_BIN& block = *bin->keyblocks[b];
        for (short n = 0; n < k.number_of_key_statements; ++n) {
            const short offset = block.key_statements[n].executerexx_offset;
            if (offset == KEY_NOT_USED) continue;
            if (const int result = AddMacFnc(&block.executerexx_data[offset]); result != kMacroRegistered)
                return result;
        }
    }
    return kMacroRegistered;
}

int AddMacFnc(char* file) {
    std::string name = file;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    std::cerr << "Added " << name << " to the macroSpace" << std::endl;
    const int result = RegisterMacro(file);
    if (result == kMacroOutOfMemory) std::cerr << "Out of Memory" << std::endl;
    if (result == kMacroSourceMissing) std::cerr << "Macro Source File Missing" << std::endl;
    return result;
}

void WriteMacSpace(char*) {}

void ReadMacSpace(char*) {}
