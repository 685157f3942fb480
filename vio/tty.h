// The user's terminal while a text-mode terminal program runs: raw input,
// the alternate screen, no automatic margins, mouse reports on request, and
// the original modes put back on every way out (normal exit, a crash or
// termination signal, which is then raised again with its default action).
#pragma once

#include <cstddef>

namespace tty {

// Takes over standard input (raw, when it is a terminal) and standard output
// (alternate screen, when it is a terminal). Idempotent.
void Enter();
// Restores what Enter changed. Idempotent and safe in a signal handler.
void Leave();
bool InputIsTerminal();
bool OutputIsTerminal();
// Writes everything to standard output (retries short writes).
void WriteAll(const char* data, std::size_t length);

}  // namespace tty
