// One thing asked of the line's controls, by a command key in the terminal
// (TM_LINE_CONTROL) or by a script (CommBreak, CommSetLine, CommLineState,
// CommSpeed, and CommCapture for the session's capture of the line), and the
// answer: a line for the status line, and for a script the function's result.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace host {

struct LineRequest {
    enum class Action {
        Break, ToggleDtr, ToggleRts, SetDtr, SetRts, PulseDtr, ShowState, SetSerial, Inputs, Speed,
        StartCapture, StopCapture
    };
    explicit LineRequest(Action what = Action::ShowState) : action(what) {}
    Action action;
    std::optional<std::chrono::milliseconds> length;  // a break's or pulse's; unset: the setting's
    bool on = false;                                   // SetDtr, SetRts
    std::optional<unsigned> speed;                     // Speed: the new bit rate; unset: only tell it
    std::string serial;                                // SetSerial: "9600 7E1" as typed
    std::string captureFile;                           // StartCapture: the file, as the script named it
    std::string captureFormat;                         // and its format; empty: by the file's name
};

struct LineReply {
    bool done = false;
    std::string status;  // for the status line
    std::string result;  // for a script: "1"/"0", "1 0 1 0", a bit rate
};

}  // namespace host
