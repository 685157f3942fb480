// A TCP socket listening on loopback at a port the kernel picks, for the
// far ends of test and benchmark lines.
#pragma once

namespace testsupport {

// The listening socket (-1 when none could be made) and, in `port`, its port.
int ListenOnLoopback(unsigned short& port);

}  // namespace testsupport
