// The mark of a received file that the kit left incomplete, so that a later
// receive of the same file may continue it: an extended attribute in the
// user namespace on the file itself, holding the size and the date its
// sender announced. A file without the mark (one the user had, or one that
// another program wrote) is never continued.
//
// Platform: Linux extended attributes. A file system that takes no user
// attributes (FAT, some network and FUSE file systems) keeps no mark, and a
// broken download there cannot be continued: its next offer is received
// afresh under a new name. There is deliberately no record beside the file
// instead: it would be one more file in a directory the far end writes
// into, made by anyone who can write there and left stale when the user
// moves the file.
#pragma once

#include "giomt/file_header.h"

#include <string>

namespace giomt::partial_mark {

inline constexpr const char* AttributeName = "user.kaltrix.partial";

// "SIZE MTIME" in decimal ("- MTIME" when the sender did not tell the size).
std::string ValueFor(const FileHeader& offer);
// False when the file system keeps no such attribute.
bool Set(int fd, const FileHeader& offer);
// True when the file carries the mark of this very offer: one whose size
// the sender told, with the same size and date.
bool Matches(int fd, const FileHeader& offer);
void Clear(int fd);

}  // namespace giomt::partial_mark
