// A SIGINT sent to the process while a script runs reaches the script's
// thread, the only one that lets it in, where the interpreter turns it into
// a HALT of that script. The interpreter learns of it at once, but a script
// waiting in one of our functions would wait on: so once the interpreter has
// put its handler in place, ours goes in front of it and also tells the
// script's link, whose loop then ends the waits.
#pragma once

#include "host/scripts/script_link.h"

namespace host {

// On the script's thread, before the interpreter starts.
void RouteInterruptsTo(ScriptLink& link);
// On the script's thread, once the interpreter runs the script: puts our
// handler in front of the interpreter's and halts a script that was halted
// before it began.
void WatchInterrupts();

}  // namespace host
