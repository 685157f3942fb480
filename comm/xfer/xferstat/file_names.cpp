/*
 * Copies names, tests and measures files, and finds a free name. MakeNewName builds on FileExists
 * and DupStr, so its result is a heap array even when the name comes back unchanged.
 */
#include "xfer/xferstat/file_names.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kLastSuffix = 99;
}

char* DupStr(const char* s) {
    if (s == nullptr) return nullptr;
    size_t length = std::strlen(s);
    char* copy = new char[length + 1];
    // The extra byte takes the terminating zero along.
    std::memcpy(copy, s, length + 1);
    return copy;
}

int FileExists(const char* name) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as a name
    // in use.
    return name != nullptr && lstat(name, &st) == 0 ? 1 : 0;
}

unsigned long Length(const char* name) {
    if (name == nullptr) return 0;
    int fd = open(name, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    unsigned long size = Length(static_cast<unsigned long>(fd));
    close(fd);
    return size;
}

unsigned long Length(unsigned long handle) {
    off_t end = lseek(static_cast<int>(handle), 0, SEEK_END);
    // lseek fails on something that has no position, such as a pipe, and the size is then given as
    // 0.
    return end < 0 ? 0 : static_cast<unsigned long>(end);
}

char* MakeNewName(const char* name) {
    if (name == nullptr) return nullptr;
    if (!FileExists(name)) return DupStr(name);
    // The suffix stays within the file's own name: a name of one character
    // is lengthened rather than reaching into its directory.
    std::string candidate = name;
    const char* slash = std::strrchr(name, '/');
    size_t base_length = std::strlen(slash != nullptr ? slash + 1 : name);
    // For "a/b" the base is one character, so two blanks are added and then overwritten, which
    // gives "a/b-1". Without them the replacement would start at the slash.
    if (base_length < 2) candidate.append(2, ' ');
    const size_t end = candidate.size() - 2;
    for (int i = 1; i <= kLastSuffix; ++i) {
        char suffix[8];
        // Both formats give exactly two characters over 1 to 99, as the fixed-length replace
        // needs: 7 becomes "-7" and 12 becomes "12".
        std::snprintf(suffix, sizeof suffix, i < 10 ? "-%i" : "%2i", i);
        candidate.replace(end, 2, suffix, 2);
        if (!FileExists(candidate.c_str())) return DupStr(candidate.c_str());
    }
    return nullptr;
}
