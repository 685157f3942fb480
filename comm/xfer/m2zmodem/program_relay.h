// An lrzsz program behind a relay: its standard input and output are pipes,
// and the relay passes the line's bytes to it and its bytes to the line,
// watching its output for the end of its session (zmodem_session_end.h).
//
// The relay serves two ends. rz must not speak after its first ZFIN. And
// every lrzsz program leaves with tcdrain() and tcflush(TCIOFLUSH) on its
// line: on a serial line the drain waits for the last byte to go out, but a
// pseudo-terminal has nothing to wait for, so the flush throws away what the
// program wrote last that the other end has not read yet - sz's "OO", rx's
// and rb's last ACK. The far end then waits and repeats itself: rz sends its
// ZFIN twice more, ten seconds apart, into the shell; sx waits for an ACK
// that never comes and fails. On pipes the flush has nothing to drop.
#pragma once

#include <string>

#include "xfer/m2zmodem/zmodem_session_end.h"

namespace m2zmodem {

// Which side of a Unix 98 pseudo-terminal a descriptor is: the master
// (/dev/ptmx), a /dev/pts slave, or neither.
enum class PseudoTerminalSide { None, Master, Slave };
PseudoTerminalSide SideOf(int fd);

// Runs `program` with `argv` behind the relay on `line`, whose modes it
// makes raw for the program's time (but a master's); once `end` is
// reached the relay hands the program the end's answer, ends its input and
// reads the line no more. Returns the program's exit status as a process's
// exit code (128 + signal), 127 when it cannot start.
int RunBehindRelay(const std::string& program, char* const argv[], int line, SessionEnd& end);

}  // namespace m2zmodem
