// What the m2zmodem adapter makes of its command line (the one the m2zmodem
// module builds): the descriptor of the line and the lrzsz program, with its
// arguments, that does the transfer. lrzsz has no Ymodem-G, so the G variants
// run as plain Ymodem; the carrier, flow-control, completion-signal and
// status-window words are the host's business on this system and are taken
// without effect, as is Zmodem resume (rz would continue any file of the
// sender's name).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace m2zmodem {

struct LrzszCommand {
    int port = -1;                  // becomes the program's standard input and output
    std::vector<std::string> argv;  // argv[0] is the program: sz, rz, sx, rx, sb or rb
};

// Empty, with `error` saying why, for a command line the adapter does not take.
std::optional<LrzszCommand> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

}  // namespace m2zmodem
