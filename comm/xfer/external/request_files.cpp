/*
 * Copies the request's file names and splits off the directory of the first one, so that a program
 * started there can be given short names. The order of the files is kept, and the first file alone
 * decides the directory.
 */
#include "xfer/external/request_files.h"

namespace xfer_external {

std::vector<std::string> FileNamesOf(const TransferRequest& request) {
    std::vector<std::string> files;
    for (int i = 0; request.files != nullptr && i < request.file_count; ++i)
        if (request.files[i] != nullptr) files.emplace_back(request.files[i]);
    return files;
}

RequestFiles ShortenRequestFiles(const std::vector<std::string>& files, const char* download_dir) {
    RequestFiles result;
    if (files.empty()) {
        if (download_dir != nullptr) result.start_directory = download_dir;
        return result;
    }
    const size_t slash = files.front().rfind('/');
    // For "/a/b/x.bin" cut is 5, the prefix "/a/b/" and the start directory "/a/b". For "/x" cut
    // is 1 and the root keeps its slash.
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    const std::string prefix = files.front().substr(0, cut);
    if (cut > 0) result.start_directory = cut == 1 ? "/" : prefix.substr(0, cut - 1);
    for (const std::string& file : files) {
        // The second test keeps "/a/b/c/y" whole: it shares the prefix but lies deeper.
        const bool in_start_directory =
            file.compare(0, cut, prefix) == 0 && file.find('/', cut) == std::string::npos;
        result.names.push_back(in_start_directory ? file.substr(cut) : file);
    }
    return result;
}

}  // namespace xfer_external
