// Where an outside transfer program starts and how it names the request's
// files: in the directory of the first file, with the names relative to it.
#pragma once

#include "xfer/protocol_module.h"

#include <string>
#include <vector>

namespace xfer_external {

struct RequestFiles {
    std::vector<std::string> names;  // as the program is to be given them
    std::string start_directory;     // empty: the host's own
};

// The request's files (null entries skipped).
std::vector<std::string> FileNamesOf(const TransferRequest& request);

// A file in the first file's directory loses that directory; a file
// elsewhere keeps its full name, so it is still the file the user chose.
// With no files the start directory is `download_dir` (when given).
RequestFiles ShortenRequestFiles(const std::vector<std::string>& files, const char* download_dir);

}  // namespace xfer_external
