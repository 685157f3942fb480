// A program run on a pseudo-terminal as the session's line: the host holds
// the master side, the program gets the slave as its controlling terminal in
// a session of its own. The line closes when every holder of the slave has
// gone (the program ended); HangUp ends the program and what it started.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/session/child_process.h"
#include "host/lines/line.h"
#include "host/lines/line_program_environment.h"

namespace host {

class PtyLine : public Line {
public:
    // What the program is told of its terminal: TERM and the first size.
    struct Screen {
        std::string termType;
        unsigned rows = 24, columns = 80;
    };
    // Runs argv with TERM set to the emulation it will talk to, the window
    // of that size and the environment so changed. Returns null and sets
    // error when the pseudo-terminal or the program cannot be started.
    static std::unique_ptr<PtyLine> Start(const std::vector<std::string>& argv, const Screen& screen,
                                          const EnvironmentChange& environment, std::string& error);
    ~PtyLine() override;

    int Descriptor() const override { return master_; }
    ssize_t Read(char* buffer, std::size_t room) override;
    ssize_t Write(const char* buffer, std::size_t length) override;
    void SetWindowSize(unsigned rows, unsigned columns) override;
    void HangUp() override;
    // What waits in the slave's input, asked through a descriptor of the
    // slave opened for the question alone (one kept open would keep the line
    // from closing when the program ends).
    std::optional<std::size_t> Untaken() const override;

private:
    PtyLine() = default;
    int master_ = -1;
    std::string slave_;
    ChildProcess program_;
};

}  // namespace host
