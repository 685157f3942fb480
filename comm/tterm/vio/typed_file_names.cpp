/*
 * Splits a typed line into names, turns a name into an absolute path and completes the word before
 * the cursor from a directory listing. Split and FindLastName read blanks and quotes by the same
 * rules, so a word is completed as it will later be split. Complete cuts that word at its final
 * '/', resolves the front part to a directory, gathers the entries that begin with the rest and
 * puts the word back together, quoted where needed. Nothing is kept between calls.
 */
#include "tterm/vio/typed_file_names.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace typed_file_names {
namespace {

namespace fs = std::filesystem;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The last name of a typed text: where it starts, whether it opened a quote,
// and its characters without the quotes.
struct LastName {
    std::size_t start = 0;
    bool quoted = false;
    std::string name;
};

// Remembers where the word begins, opening quote included, so that Complete can replace just that
// word. After a closing blank the name is empty and starts at the end of the text: "a.txt " gives
// start 6.
LastName FindLastName(std::string_view text) {
    LastName last{text.size(), false, {}};
    bool inName = false, inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!inName && !inQuotes && IsBlank(c)) continue;
        if (!inName) {
            last = LastName{i, false, {}};
            inName = true;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
            last.quoted = true;
        } else if (IsBlank(c) && !inQuotes) {
            inName = false;
            last = LastName{text.size(), false, {}};
        } else {
            last.name += c;
        }
    }
    return last;
}

// Needs at least one name. Each pass can only shorten the result: "report1", "report2", "rest"
// leave "report1", then "report", then "re".
std::string CommonStart(const std::vector<std::string>& names) {
    std::string common = names.front();
    for (const std::string& name : names) {
        std::size_t n = 0;
        while (n < common.size() && n < name.size() && common[n] == name[n]) ++n;
        common.resize(n);
    }
    return common;
}

}  // namespace

std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> names;
    std::string name;
    bool inQuotes = false;
    auto finish = [&] {
        if (!name.empty()) names.push_back(name);
        name.clear();
    };
    // A quote toggles and is dropped wherever it stands, so a" "b is the one name "a b".
    for (char c : line) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (IsBlank(c) && !inQuotes)
            finish();
        else
            name += c;
    }
    finish();
    return names;
}

std::string Quote(std::string_view name) {
    std::string text(name);
    if (std::any_of(text.begin(), text.end(), IsBlank)) return '"' + text + '"';
    return text;
}

std::string Resolve(std::string_view name, const fs::path& start) {
    if (name == "~" || name.starts_with("~/")) {
        // The "~/" is cut off before joining, because an absolute "/x" would replace the home
        // directory. With HOME unset or empty the name falls through and counts as relative to
        // `start`.
        const char* home = std::getenv("HOME");
        if (home && *home)
            return (fs::path(home) / std::string(name.substr(std::min<std::size_t>(2, name.size()))))
                .lexically_normal()
                .string();
    }
    fs::path path{std::string(name)};
    return (path.is_absolute() ? path : start / path).lexically_normal().string();
}

Completion Complete(std::string_view beforeCursor, const fs::path& start) {
    Completion result{std::string(beforeCursor), {}};
    LastName last = FindLastName(beforeCursor);
    std::size_t slash = last.name.rfind('/');
    std::string typedDirectory = slash == std::string::npos ? "" : last.name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? last.name : last.name.substr(slash + 1);
    fs::path directory = Resolve(typedDirectory.empty() ? "." : typedDirectory, start);

    std::vector<std::string> fitting;
    std::vector<bool> isDirectory;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(base) || (name.starts_with('.') && !base.starts_with('.'))) continue;
        fitting.push_back(name);
        // Kept apart from `error`, which ends the loop: an entry that cannot be looked at merely
        // counts as no directory.
        std::error_code ignored;
        isDirectory.push_back(it->is_directory(ignored));
    }
    if (fitting.empty()) return result;

    std::string completed;
    bool finished = false;
    if (fitting.size() == 1) {
        completed = typedDirectory + fitting.front() + (isDirectory.front() ? "/" : "");
        finished = !isDirectory.front();
    } else {
        completed = typedDirectory + CommonStart(fitting);
        // The flags in isDirectory are not sorted along; only the single-entry branch reads them.
        std::sort(fitting.begin(), fitting.end());
        result.choices = fitting;
    }
    // The quote stays open after a directory or a partial name, so typing goes on inside it: a
    // directory "my docs" gives "my docs/ with no closing quote.
    bool quote = last.quoted || std::any_of(completed.begin(), completed.end(), IsBlank);
    std::string word = quote ? '"' + completed : completed;
    if (finished) word += quote ? "\" " : " ";
    result.text = std::string(beforeCursor.substr(0, last.start)) + word;
    return result;
}

}  // namespace typed_file_names
