// The command lines the outside-program modules build are text; they become
// an argument vector here, never through a shell. Blanks separate words,
// double quotes group them, and a backslash takes the next character as it
// stands (inside quotes and out), so EscapeArgument's output always splits
// back into the one word it was made from, and QuoteArgument's into the
// text it quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xfer_external {

// The words of `text`; an unterminated quote runs to the end.
std::vector<std::string> SplitArguments(std::string_view text);

// `text` with a backslash before every blank, double quote and backslash;
// plain text comes back unchanged.
std::string EscapeArgument(std::string_view text);

// `text` in double quotes, with a backslash before every double quote and
// backslash in it; blanks stay as they are.
std::string QuoteArgument(std::string_view text);

}  // namespace xfer_external
