// Carries out what is asked of the line's controls (LineRequest) on the
// session's loop, so a key, a script and the relay never work the device at
// once. A line without controls (a program, TCP) answers that it has none.
#pragma once

#include <chrono>

#include "host/lines/line_request.h"

namespace host {

class Line;

class LineControlService {
public:
    struct Lengths {
        std::chrono::milliseconds breakLength{250};
        std::chrono::milliseconds pulseLength{100};
    };
    LineControlService() = default;
    explicit LineControlService(Lengths lengths) : lengths_(lengths) {}

    // `line` may be null (no line yet, or away).
    LineReply Carry(Line* line, const LineRequest& request) const;
    // The status line's text for the line as it is now.
    static std::string Describe(Line* line);

private:
    Lengths lengths_;
};

}  // namespace host
