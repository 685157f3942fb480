// Where an outside transfer program is: the suite's own bin/ first (m2zmodem
// lies there), then the absolute directories of PATH. Never the current
// directory, where a download or another user could have put a program of
// that name: an empty or relative entry of PATH is passed over.
#pragma once

#include <filesystem>
#include <string>

namespace xfer_external {

// The full name of the executable regular file `program`, or "" when none
// is found. `suite_bin` may be empty.
std::string FindProgram(const std::string& program, const std::filesystem::path& suite_bin);

// The suite's bin/ for one of its installed files: for <prefix>/lib/kaltrix/...
// (a module in lib/kaltrix/modules, in the build tree as in an install, also
// under a multiarch lib/<triplet>/kaltrix) it is <prefix>/bin; a file
// elsewhere gives "".
std::filesystem::path SuiteBinFor(const std::filesystem::path& installed_file);

}  // namespace xfer_external
