// Splitting of one key-map source line into tokens. Each token keeps the
// delimiter text in front of it (the compiler reads '{' and '#' there) and
// the line keeps the text after its last token. Double-quoted strings with at
// least one character inside stay one token, delimiters and all.
#pragma once

#include <string>
#include <vector>

struct MapToken {
    std::string prefix;  // delimiter text before the token
    std::string text;
    std::size_t position;  // where the token starts in the line
};

struct MapTokens {
    std::vector<MapToken> tokens;
    std::string trailer;  // text after the last token
};

constexpr std::size_t kMaximumTokens = 49;
constexpr std::size_t kMaximumQuotedSpans = 10;

MapTokens TokenizeMapLine(const std::string& line);
