// The text formats: the lines of the session's screen as they scroll off
// its top, and when the capture ends the screen's lines down to the last
// that holds anything, each as text in the user's locale (code page 437
// shown as its Unicode characters; one the locale's character set lacks as
// '?'), without escape sequences, trailing blanks left off. The stamped
// format puts the local time each line started before it
// ("[2027-01-04 10:15:02.123] "): the time the row was first written since
// it was blank, never earlier than the line before it. A file transfer,
// whose bytes pass by the screen, is a line of its own that says so, after
// the line the cursor was on when it began.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/record/capture_screen.h"
#include "host/record/capture_writer.h"

namespace host {

// Text for the user's locale: UTF-8 passes, another character set is
// converted to (a character it lacks as '?'). A cell's text is looked up in
// a table made once.
class LocaleText {
public:
    // The character set of the user's locale (LC_ALL, LC_CTYPE, LANG).
    LocaleText();
    explicit LocaleText(std::string codeset);
    ~LocaleText();
    LocaleText(const LocaleText&) = delete;
    LocaleText& operator=(const LocaleText&) = delete;
    std::string FromUtf8(const std::string& utf8);
    // A code page 437 cell's character (NUL as a blank).
    const std::string& Cell(unsigned char c) const { return cells_[c]; }

private:
    std::string Character(char32_t c);

    void* iconv_ = nullptr;  // null for UTF-8
    std::array<std::string, 256> cells_;
};

class TextWriter final : public CaptureWriter {
public:
    using WallTime = std::chrono::system_clock::time_point;

    TextWriter(const CaptureSetup& setup, CaptureFile& file, bool stamped);
    void Take(const CaptureItem& item) override;
    void Finish() override;

private:
    WallTime Wall(std::chrono::steady_clock::time_point at) const;
    void NoteChanges();
    void WriteRow(unsigned row);
    // `text` in the locale's character set already.
    void WriteLine(const std::string& text, WallTime started);
    bool Blank(unsigned row) const;

    const CaptureSetup setup_;
    CaptureFile& file_;
    const bool stamped_;
    LocaleText locale_;
    std::unique_ptr<CaptureScreen> screen_;
    std::vector<std::optional<WallTime>> started_;  // by model row: when it was first written since blank
    struct Notice {
        unsigned row;  // the line it follows
        std::string text;  // in the locale's character set
        WallTime at;
    };
    std::vector<Notice> notices_;
    WallTime now_;
    WallTime lastStamp_{};
    long long stampSecond_ = -1;  // the second stampText_ ("[2027-01-04 10:15:02") shows
    std::string stampText_;
    std::string line_;
};

}  // namespace host
