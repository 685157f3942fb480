// rz behind a relay. rz answers the sender's ZFIN with its own and waits for
// the sender's "OO"; on a board the bytes that come next are often the
// shell's ("SZ-RC=0" and a prompt), and rz, not finding "OO" in them, sends
// its ZFIN twice more - into the shell, which reports
// "**...0800000000022d: command not found". The relay passes the line's bytes
// to rz and rz's to the line until rz has sent its first ZFIN; then it stops
// reading the line, drops whatever rz still sends, hands rz "OO" and ends its
// input, so rz ends at once and the line's next bytes stay for the session.
#pragma once

#include <cstddef>
#include <string>

namespace m2zmodem {

// Runs `program` (rz) with `argv` behind the relay on `line`; returns its
// exit status as a process's exit code (128 + signal), 127 when it cannot start.
int RunZmodemReceive(const std::string& program, char* const argv[], int line);

// Watches rz's output for its first ZFIN (a hex header of type 08, up to
// its line end), across reads.
class ZfinWatch {
public:
    // How many of these bytes of rz's go to the line: all of them until the
    // ZFIN's line end, none after it.
    std::size_t Pass(const char* data, std::size_t length);
    bool Sent() const { return sent_; }

private:
    std::string recent_;  // the last bytes, for a header cut between reads
    bool inZfin_ = false;
    bool sent_ = false;
};

}  // namespace m2zmodem
