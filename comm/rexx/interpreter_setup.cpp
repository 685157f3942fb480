/*
 * Prepares the environment and the signal mask for REXX scripts: one function changes the whole
 * process, the other just the calling thread.
 */
#include "rexx/interpreter_setup.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <string>

namespace rexx {

void RefuseCommandsAsFunctions() {
    static constexpr char Refusal[] = "NOEXT_COMMANDS_AS_FUNCS";
    const char* given = std::getenv("REGINA_OPTIONS");
    std::string options = given != nullptr ? given : "";
    // A second call finds the option already there, so it is not added twice.
    if (options.find(Refusal) != std::string::npos) return;
    if (!options.empty()) options += ' ';
    setenv("REGINA_OPTIONS", (options + Refusal).c_str(), 1);
}

void AcceptHaltSignal() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

}  // namespace rexx
