// What an outside transfer program prints while it runs, read into the
// transfer's status: the file under way, its size, the bytes done, the rate
// and the time left, told to the status observer as they change. The output
// comes in pieces of any length; it is cut into lines at CR and LF (the
// programs redraw their progress line after a CR) and each line goes to the
// program's own reader (lrzsz_progress.h, kermit_progress.h).
//
// The output is the program's, and parts of it are the far end's: a file's
// name is the sender's. A name is shown without its directory and without
// control characters; a line that is too long, a number too large, or a line
// that is not one of the program's known forms changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xfer/xferstat/status_observer.h"

namespace xfer_external {

class ProgressReader {
public:
    // observer may be null: nothing is told.
    explicit ProgressReader(StatusObserver* observer) : observer_(observer) {}
    virtual ~ProgressReader() = default;
    ProgressReader(const ProgressReader&) = delete;
    ProgressReader& operator=(const ProgressReader&) = delete;

    // The next bytes of the program's output.
    void Take(const char* data, std::size_t length);

    // What is known now (for tests and the observer alike).
    const std::string& File() const { return file_; }
    std::uint64_t Size() const { return size_; }
    std::uint64_t Bytes() const { return bytes_; }
    std::uint64_t Cps() const { return cps_; }
    long SecondsLeft() const { return secondsLeft_; }
    // The program's own error, when it said one before any file started:
    // the transfer failed whatever its exit status says. Empty otherwise.
    const std::string& Failure() const { return failure_; }

    // Lines longer than this are dropped whole.
    static constexpr std::size_t kLongestLine = 1024;

protected:
    // One line, without its CR or LF.
    virtual void Line(std::string_view line) = 0;
    // True for a line that starts a name, which runs to the LF: a CR inside
    // a name (the sender's) does not end it.
    virtual bool RunsToLineFeed(std::string_view start) const {
        (void)start;
        return false;
    }

    // A file starts (the name as printed; a path keeps its last part).
    void StartFile(std::string_view name);
    // An error line of the program's; it counts only while no file has started.
    void SetError(std::string_view line);
    // The files are over: what follows changes nothing until the next one.
    void EndFiles() { ended_ = true; }
    // The current file's size, once known; 0: not known.
    void SetSize(std::uint64_t size);
    // The current file's bytes so far, the rate, and the time left as the
    // program says it (-1: not said, worked out from the rate).
    void SetBytes(std::uint64_t bytes, std::uint64_t cps, long secondsLeft = -1);

private:
    void TellFile();
    void TellProgress();

    StatusObserver* observer_;
    std::string line_;
    bool overlong_ = false;
    std::string file_;
    std::uint64_t size_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t cps_ = 0;
    long secondsLeft_ = -1;
    std::uint64_t earlierFiles_ = 0;  // the bytes of the files before this one
    bool ended_ = false;
    std::string failure_;
};

// Small parsing helpers for the readers: each takes what it reads off the
// front of `text`.
namespace progress_text {
// Blanks.
void SkipBlanks(std::string_view& text);
// `word`, after blanks; false (text unchanged) when it is not there.
bool Skip(std::string_view& text, std::string_view word);
// A decimal number of at most 18 digits, after blanks.
bool Number(std::string_view& text, std::uint64_t& value);
}  // namespace progress_text

}  // namespace xfer_external
