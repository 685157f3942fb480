// Writing a whole file in place of another, safe in a directory that others
// may write to: the bytes go to a new file of a unique name beside the
// target (created exclusively, so a name or link planted there is never
// opened), are synced to the disk, and the new file is then renamed over the
// target. On any failure the new file is removed and the target is left as
// it was. Used by kmapc and kmaplink for their outputs.
#pragma once

#include <string>
#include <string_view>

namespace corelib {

// True when written; else `error` holds one line naming the file and why.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace corelib
