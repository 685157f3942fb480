// The dialing directory's loop (kaltrix --phonebook, kaltrix NAME): its screen
// is a program of its own (kaltrix --phonebook-screen FILE), which names the
// entries to call in FILE and ends; each call is a kaltrix of its own with the
// entry's options, which tells through $KALTRIX_CALL_REPORT whether it
// connected and how it failed. So every screen and session starts afresh on
// the user's terminal, and after a session the directory comes back.
// A call that does not connect (BUSY, NO CARRIER, no answer, a refused or
// timed-out connection) is tried again with the next tagged entry, round
// after round ("RedialRounds", 10, with "RedialPause", 30 s, between rounds,
// counted down on the screen; any key stops); the first that connects has its
// session, and the rest stay tagged.
#pragma once

#include <string>
#include <vector>

#include "host/session/options.h"

namespace host {

int RunPhonebook(const Options& options);
int CallEntry(const Options& options);
// kaltrix --phonebook-call NAME (DirectoryCalls starts it): the entry called
// once, in a window of its own, beside the session whose terminal asked for
// it; standard output hears "NAME\0connected\n" once it has connected, or
// "NAME\0failed <why>\n", and the call is counted when it ends.
int CallBesideSession(const Options& options);
// The directory's file as the profile's "DialDirLoc" has it (`iniFile` as
// --ini names it, or empty).
std::string ConfiguredPhonebookPath(const std::string& iniFile);

}  // namespace host
