/*
 * Stores an offer's size and date as text on the open file, and recognises the offer later by
 * building the same text again and comparing, so Set and Matches both depend on ValueFor.
 */
#include "giomt/partial_mark.h"

#include <sys/xattr.h>

namespace giomt::partial_mark {

namespace {
// Two 64-bit numbers and a space need at most 41 characters. A longer attribute makes fgetxattr
// fail, which counts as no match.
constexpr size_t LongestValue = 64;
}

std::string ValueFor(const FileHeader& offer) {
    return (offer.sizeKnown ? std::to_string(offer.size) : std::string("-")) + " " +
           std::to_string(offer.mtime);
}

bool Set(int fd, const FileHeader& offer) {
    std::string value = ValueFor(offer);
    return fsetxattr(fd, AttributeName, value.data(), value.size(), 0) == 0;
}

bool Matches(int fd, const FileHeader& offer) {
    if (!offer.sizeKnown) return false;
    char value[LongestValue];
    ssize_t length = fgetxattr(fd, AttributeName, value, sizeof value);
    return length > 0 && std::string(value, static_cast<size_t>(length)) == ValueFor(offer);
}

void Clear(int fd) { fremovexattr(fd, AttributeName); }

}  // namespace giomt::partial_mark
