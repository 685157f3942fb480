// A script the user asked for by name, as typed in the terminal: the file
// name first (in double quotes when it holds blanks), then the script's
// arguments as they stand. A relative name starts in the script directory.
#pragma once

#include <optional>
#include <string>

namespace host {

struct ScriptRequest {
    std::string path;      // the file, absolute when the directory is
    std::string argument;  // the rest of the line, leading blanks dropped
};

// Null, with the reason in `error` ("cannot read the script X: why"), when
// the line names no file or the file cannot be read.
std::optional<ScriptRequest> ParseScriptRequest(const std::string& typed, const std::string& directory,
                                                std::string& error);

}  // namespace host
