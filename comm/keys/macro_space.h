// The REXX macro space of a process: macros by name (the file name without
// its extension, in any case), each holding its source. Writing a key file
// registers every macro its ExecuteRexx statements name, from their files,
// and saves the space beside the key file as <base>.kms; loading the key file
// for a terminal loads that file back, so the terminal runs the macros from
// the space and not from files that may have changed or gone.
//
// <base>.kms: "KMS1", then per macro a 16-bit name length, the name, a
// 32-bit source length and the source (little-endian), to the file's end.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct KEYPROG_HEADER;
struct KEYPROG_BIN;

class MacroSpace {
public:
    static constexpr std::size_t LargestSource = 1 << 20;

    static MacroSpace& Process();

    void Add(const std::string& name, std::string source);
    // By the name a key statement gives, with or without its extension.
    std::optional<std::string> Find(const std::string& name) const;
    bool Empty() const;
    void Clear();

    std::string Serialize() const;
    // Replaces the space with the file's macros; on a malformed file the
    // space stays as it was and `error` says why.
    bool Parse(std::string_view bytes, std::string& error);

private:
    struct Macro {
        std::string name;
        std::string source;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Macro> macros_;  // by the name in capitals
};

// Both register with a message on standard error and return 0, or the
// failed registration's result code (the first failure ends the walk): 1 out
// of memory, 7 the macro's source missing.
int AddAllKeyProgramRexx(KEYPROG_HEADER* header, KEYPROG_BIN* bin);
int AddMacFnc(char* file);
// Saves the process's macro space in `file` when it holds any; false, with
// `error` set, when the file cannot be written.
bool WriteMacSpace(const char* file, std::string& error);
// Loads `file` into the process's macro space, when there is one; a
// malformed file is reported on standard error and loads nothing.
void ReadMacSpace(const char* file);
