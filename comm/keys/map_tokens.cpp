// Tokenising of key-map lines.
#include "keys/map_tokens.h"

#include <cstring>

namespace {

constexpr const char* kDelimiters = " #,();={}&|\t";

bool IsDelimiter(char c) { return c != '\0' && std::strchr(kDelimiters, c) != nullptr; }

// Quoted spans are blanked out with a non-delimiter so the split below sees
// each of them as one token; the token texts are then taken from the line.
std::string ProtectQuotedSpans(const std::string& line) {
    std::string work = line;
    std::size_t from = 0;
    for (std::size_t spans = 0; spans < kMaximumQuotedSpans;) {
        const std::size_t open = line.find('"', from);
        if (open == std::string::npos) break;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string::npos) break;
        if (close > open + 1) {
            work.replace(open, close - open + 1, close - open + 1, '"');
            ++spans;
        }
        from = close + 1;
    }
    return work;
}

}  // namespace

MapTokens TokenizeMapLine(const std::string& line) {
    const std::string work = ProtectQuotedSpans(line);
    MapTokens result;
    std::size_t at = 0;
    while (result.tokens.size() < kMaximumTokens) {
        std::size_t start = at;
        while (start < work.size() && IsDelimiter(work[start])) ++start;
        if (start == work.size()) break;
        std::size_t end = start;
        while (end < work.size() && !IsDelimiter(work[end])) ++end;
        result.tokens.push_back({line.substr(at, start - at), line.substr(start, end - start), start});
        at = end;
    }
    result.trailer = line.substr(at);
    return result;
}
