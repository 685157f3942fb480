// A capture to play back: a cast (an asciicast v2 recording, as kaltrix or
// asciinema writes it) or anything else as raw bytes. A cast's "o" events
// are what was shown, at their times (a header's idle_time_limit caps the
// pauses); its other events are left out, and so is a line that does not
// read as an event (a time that is no number, negative or past LatestTime),
// which is counted. A raw file has no times: it plays at
// RawPace, the pace of a 9600 bit/s line, as its screens were meant to be
// watched.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class ReplayFile {
public:
    static constexpr double RawPace = 960;  // characters a second
    static constexpr std::size_t Largest = std::size_t{1} << 30;
    // An event later than this (some 31 years) does not read as one.
    static constexpr double LatestTime = 1e9;

    struct Event {
        double seconds;  // since the start
        std::string text;
    };

    // The file read whole; null with `error` set when it cannot be read or is too large.
    static std::unique_ptr<ReplayFile> Read(const std::string& path, std::string& error);

    bool IsCast() const { return cast_; }
    // A cast: its size; a raw file: none.
    unsigned Width() const { return width_; }
    unsigned Height() const { return height_; }
    // Whether the bytes of a raw file are UTF-8 (a cast's always are).
    bool LooksLikeUtf8() const { return cast_ || utf8_; }
    // What to play, in order: a cast's events, or a raw file's bytes in
    // pieces timed at RawPace.
    std::size_t Pieces() const;
    Event Piece(std::size_t index) const;
    // Lines of a cast that were left out because they did not read as events.
    std::size_t Unreadable() const { return unreadable_; }

    // What a file's bytes are in, from its start alone: a cast's are UTF-8,
    // and so are a raw file's that read as UTF-8; code page 437 otherwise.
    static bool StartsAsUtf8(const std::string& path);

private:
    bool ReadCast(const std::string& bytes);
    void ReadRaw(std::string bytes);

    bool cast_ = false;
    unsigned width_ = 0, height_ = 0;
    std::vector<Event> events_;
    std::size_t unreadable_ = 0;
    bool utf8_ = false;
    std::string raw_;
};

}  // namespace host
