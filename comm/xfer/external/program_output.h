// An outside program's standard output and error read while it runs: every
// byte goes on, unchanged, to where the program's output is kept (its log,
// or the host's window for it), and to the reader of its progress. The
// programs show their progress only on a terminal (C-Kermit shows no
// transfer display otherwise, lrzsz's rz none with its standard output a
// pipe), so they write to a pseudo-terminal that is also their standard
// input and controlling terminal (80 by 24; nothing is typed on it).
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "xfer/external/progress_reader.h"

namespace xfer_external {

class ProgramOutput {
public:
    // Null when no pseudo-terminal can be made. `destination` is kept (and
    // closed at the end); -1: the output goes only to `progress`.
    static std::unique_ptr<ProgramOutput> Open(int destination, ProgressReader& progress);
    // Stops reading and closes everything.
    ~ProgramOutput();
    ProgramOutput(const ProgramOutput&) = delete;
    ProgramOutput& operator=(const ProgramOutput&) = delete;

    // The program's end of it, for its standard input, output and error;
    // valid until ProgramStarted().
    int ProgramEnd() const { return programEnd_; }
    // The program has been started (or could not be): only the program
    // holds its end now.
    void ProgramStarted();
    // The program has ended: what it wrote is read to the end, and reading
    // stops once nothing more comes.
    void Finish();

private:
    ProgramOutput(int ours, int programEnd, int destination, ProgressReader& progress);
    void Read();

    const int ours_;
    int programEnd_;
    const int destination_;
    ProgressReader& progress_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace xfer_external
