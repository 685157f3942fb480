/*
 * Loads a whole capture into memory and decides what it is by trying the strict reading first: if
 * the first line is not a usable cast header, the same bytes are kept as raw data. A cast's shown
 * events are stored with their times already adjusted, while raw data is cut into timed pieces
 * only when Piece() is asked for one. Callers walk the indexes from 0 up to Pieces() without
 * needing to know which kind it is.
 */
#include "host/record/replay_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/open_regular_file.h"
#include "host/record/cast_writer.h"

namespace host {

namespace {

constexpr std::size_t RawPiece = 64;
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

bool ReadAll(int fd, std::string& out, std::string& error) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        // Checked before the append, so the string never grows past the limit; a file of exactly 1
        // GiB still passes.
        if (out.size() + static_cast<std::size_t>(n) > ReplayFile::Largest) {
            error = "it is larger than 1 GiB";
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// Gives 0 for a size that is missing, not an integer or outside 1 to 9999, and ReadCast() takes 0
// as no cast.
unsigned Dimension(const nlohmann::json& header, const char* key) {
    auto it = header.find(key);
    if (it == header.end() || !it->is_number_integer()) return 0;
    const long long value = it->get<long long>();
    return value > 0 && value < 10000 ? static_cast<unsigned>(value) : 0;
}

// Whether the start of the bytes reads as UTF-8: decoding it finds no malformed byte.
bool ReadsAsUtf8(std::string_view bytes) {
    auto replacements = [](std::string_view text) {
        std::size_t count = 0;
        for (std::size_t at = text.find(Replacement); at != std::string_view::npos; at = text.find(Replacement, at + 1))
            ++count;
        return count;
    };
    const std::string_view start = bytes.substr(0, 1 << 20);
    // U+FFFD characters that stand in the file itself are on both sides, so only those the decoder
    // put in make a difference. A character cut by the 1 MiB limit is held by Take() and does not
    // count as malformed.
    return replacements(Utf8Text().Take(start)) == replacements(start);
}

}  // namespace

std::unique_ptr<ReplayFile> ReplayFile::Read(const std::string& path, std::string& error) {
    std::string why;
    const int fd = corelib::OpenRegularFile(path, O_RDONLY, 0, why);
    if (fd < 0) {
        error = "cannot replay " + path + ": " + why;
        return nullptr;
    }
    std::string bytes;
    const bool read = ReadAll(fd, bytes, why);
    close(fd);
    if (!read) {
        error = "cannot replay " + path + ": " + why;
        return nullptr;
    }
    auto file = std::unique_ptr<ReplayFile>(new ReplayFile);
    if (!file->ReadCast(bytes)) file->ReadRaw(std::move(bytes));
    return file;
}

bool ReplayFile::StartsAsUtf8(const std::string& path) {
    std::string why;
    const int fd = corelib::OpenRegularFile(path, O_RDONLY, 0, why);
    if (fd < 0) return false;
    std::string start(1 << 20, '\0');
    std::size_t have = 0;
    for (ssize_t n; have < start.size() && (n = read(fd, start.data() + have, start.size() - have)) > 0;)
        have += static_cast<std::size_t>(n);
    close(fd);
    start.resize(have);
    return ReadsAsUtf8(start);
}

bool ReplayFile::ReadCast(const std::string& bytes) {
    const std::size_t firstEnd = std::min(bytes.find('\n'), bytes.size());
    // With exceptions off a parse error gives a discarded value, which is not an object, so such a
    // file falls out at the next test.
    nlohmann::json header = nlohmann::json::parse(bytes.begin(), bytes.begin() + static_cast<long>(firstEnd), nullptr, false);
    if (!header.is_object() || header.value("version", nlohmann::json()) != 2) return false;
    width_ = Dimension(header, "width");
    height_ = Dimension(header, "height");
    if (width_ == 0 || height_ == 0) return false;
    double idleLimit = 0;
    if (auto it = header.find("idle_time_limit"); it != header.end() && it->is_number()) idleLimit = it->get<double>();
    cast_ = true;
    double last = 0, shifted = 0;  // the recording's time of the last event, and the time it plays at
    std::size_t at = firstEnd + 1;
    while (at < bytes.size()) {
        std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view line(bytes.data() + at, end - at);
        at = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        nlohmann::json event = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (!event.is_array() || event.size() != 3 || !event[0].is_number() || !event[1].is_string() ||
            !event[2].is_string() || !std::isfinite(event[0].get<double>()) || event[0].get<double>() < 0 ||
            event[0].get<double>() > LatestTime) {
            ++unreadable_;
            continue;
        }
        // A time before the last one is raised to it, so gaps are never negative. With an idle
        // limit of 2, events at 1, 5 and 4 play at 1, 3 and 3.
        const double seconds = std::max(event[0].get<double>(), last);
        double gap = seconds - last;
        if (idleLimit > 0) gap = std::min(gap, idleLimit);
        last = seconds;
        shifted += gap;
        // The clock above has moved on for events of other codes too, so leaving them out does not
        // shift what follows.
        if (event[1].get_ref<const std::string&>() == "o")
            events_.push_back({shifted, event[2].get<std::string>()});
    }
    return true;
}

void ReplayFile::ReadRaw(std::string bytes) {
    utf8_ = ReadsAsUtf8(bytes);
    raw_ = std::move(bytes);
}

// Rounds up so a short last piece counts: 130 bytes make 3 pieces, the last of 2 bytes at 128 /
// 960, about 0.13 seconds.
std::size_t ReplayFile::Pieces() const { return cast_ ? events_.size() : (raw_.size() + RawPiece - 1) / RawPiece; }

ReplayFile::Event ReplayFile::Piece(std::size_t index) const {
    if (cast_) return events_[index];
    const std::size_t at = index * RawPiece;
    return {static_cast<double>(at) / RawPace, raw_.substr(at, RawPiece)};
}

}  // namespace host
