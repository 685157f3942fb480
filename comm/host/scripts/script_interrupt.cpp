/*
 * Puts a SIGINT handler in front of the one already installed, so a signal marks the link its
 * thread named through RouteInterruptsTo() and then still reaches the earlier handler.
 */
#include "host/scripts/script_interrupt.h"

#include <csignal>
#include <pthread.h>
#include <cstdint>
#include <unistd.h>

namespace host {

namespace {

thread_local ScriptLink* interruptedLink = nullptr;
struct sigaction interpreterAction {};

void OnInterrupt(int signal, siginfo_t* info, void* context) {
    if (ScriptLink* link = interruptedLink) link->NoteInterrupt();
    if (interpreterAction.sa_flags & SA_SIGINFO)
        interpreterAction.sa_sigaction(signal, info, context);
    else if (interpreterAction.sa_handler != SIG_IGN && interpreterAction.sa_handler != SIG_DFL)
        interpreterAction.sa_handler(signal);
}

}  // namespace

void RouteInterruptsTo(ScriptLink& link) { interruptedLink = &link; }

void WatchInterrupts() {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) || current.sa_sigaction != OnInterrupt) {
        struct sigaction ours {};
        ours.sa_sigaction = OnInterrupt;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigfillset(&ours.sa_mask);
        // Saved first, so a signal can be passed on as soon as ours is in; saving ours here would
        // make it call itself without end.
        interpreterAction = current;
        sigaction(SIGINT, &ours, nullptr);
    }
    if (!interruptedLink) return;
    // Set before halted_ is read, while ScriptRunner::Halt() sets halted_ before it reads this
    // mark, so a halt arriving now is not missed by both.
    interruptedLink->BeginInterpreting();
    if (interruptedLink->Halted()) pthread_kill(pthread_self(), SIGINT);
}

}  // namespace host
