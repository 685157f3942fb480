// A capture played back as the session's line. A player thread writes the
// file's pieces (replay_file.h) at their times, `speed` times faster (0: as
// fast as the terminal takes them), into one end of a socket pair; the
// session reads the other end as it reads any line. What the terminal sends
// is the player's keys: Space pauses and goes on, q stops (the line closes
// and the session ends); any other key does nothing, and a key's escape
// sequence is never read as one. At the file's end the line closes, and the
// session holds the last screen until a key.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/lines/line.h"
#include "host/record/replay_file.h"

namespace host {

class ReplayLine final : public Line {
public:
    using Clock = std::chrono::steady_clock;

    static std::unique_ptr<ReplayLine> Open(std::unique_ptr<ReplayFile> file, double speed, std::string& error);
    ~ReplayLine() override;

    // The player starts: the terminal is there to show what it plays.
    void Begin();
    // True once q was pressed.
    bool Stopped() const { return stopped_; }
    // A change for the status line (paused, playing), once.
    std::optional<std::string> TakeNotice();

    int Descriptor() const override { return sessionEnd_; }
    ssize_t Read(char* buffer, std::size_t room) override;
    ssize_t Write(const char* buffer, std::size_t length) override;
    void HangUp() override;

private:
    ReplayLine(std::unique_ptr<ReplayFile> file, double speed, int sessionEnd, int playerEnd);
    void Play();
    // Waits until `seconds` into the recording is due (paused time left
    // out); false once stopped.
    bool WaitUntil(double seconds);
    void TogglePause();
    void Stop();

    const std::unique_ptr<ReplayFile> file_;
    const double speed_;
    int sessionEnd_, playerEnd_;
    bool stopped_ = false;  // session thread
    std::optional<std::string> notice_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool begun_ = false, paused_ = false, ending_ = false;
    Clock::time_point playStart_{};  // the player's: when it began, and how long it was paused since
    Clock::duration pausedFor_{};
    std::thread player_;
};

}  // namespace host
