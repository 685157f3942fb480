/*
 * Opens a file for sending, announces it to the caller and serves its bytes by offset. OpenToSend
 * calls Open, which takes size, date and mode once; Read and Header then rely on that descriptor
 * and snapshot. RemainingFrom works apart from this, by path.
 */
#include "giomt/sent_file.h"

#include "giomt/giomt.h"
#include "giomt/send_list.h"
#include "giomt/session.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace giomt {

SentFile::~SentFile() {
    if (fd_ >= 0) close(fd_);
}

int SentFile::Open(const char* path) {
    fd_ = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A descriptor that fails the later checks stays in fd_ until the destructor closes it.
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return XferStatusCantOpen;
    size_ = static_cast<uint64_t>(st.st_size);
    mtime_ = st.st_mtime;
    mode_ = st.st_mode & 0177777;
    const char* slash = strrchr(path, '/');
    baseName_ = slash ? slash + 1 : path;
    return 0;
}

ssize_t SentFile::Read(uint64_t offset, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        // pread keeps no file position, so any offset can be read again; short reads are
        // continued, so fewer bytes than length means the end.
        ssize_t got = pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

Remaining RemainingFrom(const XferFileNode* node) {
    Remaining left;
    for (; node; node = NextNode(node)) {
        struct stat st {};
        // A file that cannot be examined is left out of both totals.
        if (!ToSend(node) || stat(node->name, &st) != 0) continue;
        ++left.files;
        left.bytes += static_cast<uint64_t>(st.st_size);
    }
    return left;
}

int OpenToSend(Session& session, const XferFileNode& node, SentFile& file, uint64_t maxSize) {
    int r = file.Open(node.name);
    if (!r && file.Size() > maxSize) r = XferStatusReadError;
    if (r) {
        session.Error(r);
        return r;
    }
    // The info points into this string, so it must outlive the callback.
    std::string size = std::to_string(file.Size());
    XferFileInfo info{node.name, size.data()};
    session.Ask(XferStatusSendFile, &info);
    return 0;
}

FileHeader SentFile::Header(const char* remoteName) const {
    FileHeader header;
    header.name = remoteName && *remoteName ? remoteName : baseName_;
    header.sizeKnown = true;
    header.size = size_;
    header.mtime = mtime_;
    header.mode = mode_;
    return header;
}

}  // namespace giomt
