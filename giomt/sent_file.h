// A file being sent: opened once, read by position (a Zmodem receiver may
// move the sender back and forth), and described by a file header.
#pragma once

#include "giomt/file_header.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace giomt {

class SentFile {
public:
    SentFile() = default;
    ~SentFile();
    SentFile(const SentFile&) = delete;
    SentFile& operator=(const SentFile&) = delete;

    // 0, or XferStatusCantOpen.
    int Open(const char* path);
    // Bytes read at offset (0 at the end), or -1 on a read error.
    ssize_t Read(uint64_t offset, uint8_t* buffer, size_t length);
    uint64_t Size() const { return size_; }
    // The header announced for this file; remoteName overrides its own name.
    FileHeader Header(const char* remoteName) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    int64_t mtime_ = 0;
    unsigned mode_ = 0;
    std::string baseName_;
};

}  // namespace giomt
