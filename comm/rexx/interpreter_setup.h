// What this process sets up for the REXX interpreter, for every script it
// runs, wherever it runs it (the REXX control, the host's own script thread).
#pragma once

namespace rexx {

// An unknown function name is an error of the script, never a program
// started: the interpreter would otherwise run it as a command.
void RefuseCommandsAsFunctions();

// Every other thread keeps SIGINT blocked or takes it elsewhere; a script's
// thread lets it in, as the interpreter's halt. Called on that thread.
void AcceptHaltSignal();

}  // namespace rexx
