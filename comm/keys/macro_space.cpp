/*
 * Keeps the sources of REXX macros in one store for the whole process and moves them to and from a
 * single file. For saving, the walk over a key program's statements reads each source file they
 * name into the store, and a later write turns the store into bytes. For loading, the file is
 * checked, parsed and put in place of the store's contents. Macros must be registered before the
 * store is written, since an empty store writes nothing. A mutex guards the map in each member
 * that touches it.
 */
#include "keys/macro_space.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <unistd.h>

#include "corelib/replace_file.h"
#include "corelib/trusted_file.h"
#include "keys/key_program.h"

namespace {

// Result codes of a macro registration.
constexpr int kMacroRegistered = 0;
constexpr int kMacroOutOfMemory = 1;
constexpr int kMacroSourceMissing = 7;

constexpr char kMagic[] = "KMS1";
constexpr std::size_t kMagicLength = 4;

// Cuts at the last dot only when it belongs to the file name: "a.b.cmd" gives "a.b", while
// "lib.d/m" stays whole because its dot comes before the slash.
std::string WithoutExtension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

std::string Key(const std::string& name) {
    std::string key = WithoutExtension(name);
    // toupper is undefined for negative values other than EOF, so the char goes through unsigned
    // char first.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Low byte first whatever the machine's own order: 300 in two bytes becomes 0x2c, 0x01.
void PutNumber(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Undoes PutNumber and moves the view past the bytes read; when too few remain, view and value
// stay untouched.
bool TakeNumber(std::string_view& in, int bytes, std::uint32_t& value) {
    if (in.size() < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(static_cast<std::size_t>(bytes));
    return true;
}

bool TakeText(std::string_view& in, std::size_t length, std::string& text) {
    // Tested first because substr would quietly return a shorter text instead of failing.
    if (in.size() < length) return false;
    text.assign(in.substr(0, length));
    in.remove_prefix(length);
    return true;
}

int RegisterMacro(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return kMacroSourceMissing;
    try {
        std::ostringstream source;
        source << in.rdbuf();
        // Parse enforces the same limit, so a source accepted here is not refused for its size on
        // loading. Exactly 1048576 bytes still pass.
        if (source.str().size() > MacroSpace::LargestSource) return kMacroOutOfMemory;
        MacroSpace::Process().Add(file, source.str());
    } catch (const std::bad_alloc&) {
        return kMacroOutOfMemory;
    }
    return kMacroRegistered;
}

}  // namespace

MacroSpace& MacroSpace::Process() {
    static MacroSpace space;
    return space;
}

void MacroSpace::Add(const std::string& name, std::string source) {
    std::lock_guard lock(mutex_);
    // A later macro replaces an earlier one with the same key: "m.cmd" and "M.rex" both land under
    // "M".
    macros_[Key(name)] = {WithoutExtension(name), std::move(source)};
}

std::optional<std::string> MacroSpace::Find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto found = macros_.find(Key(name));
    if (found == macros_.end()) return std::nullopt;
    // Returns a copy made under the lock, so a later Clear or Parse cannot pull the text away from
    // the caller.
    return found->second.source;
}

bool MacroSpace::Empty() const {
    std::lock_guard lock(mutex_);
    return macros_.empty();
}

void MacroSpace::Clear() {
    std::lock_guard lock(mutex_);
    macros_.clear();
}

std::string MacroSpace::Serialize() const {
    std::lock_guard lock(mutex_);
    std::string out(kMagic, kMagicLength);
    for (const auto& [key, macro] : macros_) {
        PutNumber(out, static_cast<std::uint32_t>(macro.name.size()), 2);
        out += macro.name;
        PutNumber(out, static_cast<std::uint32_t>(macro.source.size()), 4);
        out += macro.source;
    }
    return out;
}

bool MacroSpace::Parse(std::string_view bytes, std::string& error) {
    if (bytes.substr(0, kMagicLength) != std::string_view(kMagic, kMagicLength)) {
        error = "not a macro space file";
        return false;
    }
    bytes.remove_prefix(kMagicLength);
    std::map<std::string, Macro> loaded;
    // The format has no macro count, so the input must end exactly after a macro; the magic alone
    // gives an empty space.
    while (!bytes.empty()) {
        std::uint32_t nameLength, sourceLength;
        Macro macro;
        // The order matters: each step consumes its bytes, and each length is read before the text
        // it measures.
        if (!TakeNumber(bytes, 2, nameLength) || nameLength == 0 ||
            !TakeText(bytes, nameLength, macro.name) || !TakeNumber(bytes, 4, sourceLength) ||
            sourceLength > LargestSource || !TakeText(bytes, sourceLength, macro.source)) {
            error = "macro " + std::to_string(loaded.size() + 1) + " is cut short or too large";
            return false;
        }
        // std::move is only a cast here; Key reads the name before the assignment empties it.
        loaded[Key(macro.name)] = std::move(macro);
    }
    // Parsing ran on a local map, so the lock is held only for the exchange.
    std::lock_guard lock(mutex_);
    macros_ = std::move(loaded);
    return true;
}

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
    std::cerr << "Added " << WithoutExtension(file) << " to the macroSpace" << std::endl;
    const int result = RegisterMacro(file);
    if (result == kMacroOutOfMemory) std::cerr << "Out of Memory" << std::endl;
    if (result == kMacroSourceMissing) std::cerr << "Macro Source File Missing" << std::endl;
    return result;
}

bool WriteMacSpace(const char* file, std::string& error) {
    MacroSpace& space = MacroSpace::Process();
    if (space.Empty()) return true;
    return corelib::ReplaceFile(file, space.Serialize(), error);
}

void ReadMacSpace(const char* file) {
    if (access(file, F_OK) != 0) return;
    // Its macros run as the user: only a file the user may believe is loaded.
    if (std::string refusal = corelib::UntrustedFileReason(file); !refusal.empty()) {
        std::cerr << "The macro space " << file << " is not loaded: " << refusal << std::endl;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    // The view points into the temporary from str(), which lives until this call ends; Parse
    // copies what it keeps.
    if (!MacroSpace::Process().Parse(bytes.str(), error))
        std::cerr << "The macro space " << file << " is not loaded: " << error << std::endl;
}
