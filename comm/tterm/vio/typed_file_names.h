// File names as a user types them into a terminal's prompt: blank-separated,
// a name with blanks in double quotes, "~/" for the home directory, and Tab
// completing the name before the cursor against the file system. Relative
// names start in a directory the host names (the upload or download
// directory, the scripts' directory). Texts are UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace typed_file_names {

// The names of a typed line; an unclosed quote runs to the end of the line,
// and empty names are dropped.
std::vector<std::string> Split(std::string_view line);

// A name as it would be typed: in quotes when it holds a blank.
std::string Quote(std::string_view name);

// A name made absolute: "~/" is the home directory ($HOME), a relative name
// lies in `start`.
std::string Resolve(std::string_view name, const std::filesystem::path& start);

struct Completion {
    std::string text;                  // the text before the cursor, completed as far as it goes
    std::vector<std::string> choices;  // the names that still fit, when more than one does
};
// Completes the last name of `beforeCursor`: one fitting entry completes
// it (a directory with '/', a file with a closing quote if it needs one
// and a blank for the next name); several extend it to what they share
// and are listed; none leaves it as it is. Names starting with '.' fit only
// a typed '.'. An unreadable directory fits nothing.
Completion Complete(std::string_view beforeCursor, const std::filesystem::path& start);

}  // namespace typed_file_names
