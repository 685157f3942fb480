// A script the user asked for by name, as typed in the terminal: the file
// name first (in double quotes when it holds blanks), then the script's
// arguments as they stand. A relative name starts in the profile's script
// directory ("ScriptFileLoc") when it names one, else it is looked for as
// scripts/<name> in the settings places (corelib/config_search.h), never in
// the current directory. A script runs as the user, so the file must pass
// the trust rule.
#pragma once

#include <optional>
#include <string>

namespace host {

struct ScriptRequest {
    std::string path;      // the file, absolute when the directory is
    std::string argument;  // the rest of the line, leading blanks dropped
};

// Null, with the reason in `error` ("cannot read the script X: why", or
// the trust rule's line), when the line names no file or the file cannot be
// read or believed. `directory` is "ScriptFileLoc", empty when not set.
std::optional<ScriptRequest> ParseScriptRequest(const std::string& typed, const std::string& directory,
                                                std::string& error);

// The user's own script directory: scripts/ in the user's settings place.
std::string UserScriptDirectory();

}  // namespace host
