/*
 * Turns command text into words in one pass, and escapes text so that the same pass gives it back.
 * The command-line builders use the escaping half.
 */
#include "xfer/external/argument_splitter.h"

namespace xfer_external {

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that "" yields an empty word while a run of blanks yields
    // none.
    bool in_word = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            in_word = true;
        } else if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (c == ' ' && !quoted) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

namespace {

std::string EscapeCharacters(std::string_view text, std::string_view special) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (special.find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string EscapeArgument(std::string_view text) { return EscapeCharacters(text, " \"\\"); }

std::string QuoteArgument(std::string_view text) { return '"' + EscapeCharacters(text, "\"\\") + '"'; }

}  // namespace xfer_external
