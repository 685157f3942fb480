// One call of a dialing-directory entry, as the text-mode directory, a
// windowed terminal's directory and a script's CommDial place it: kaltrix
// itself (this very executable, never a program looked up on a path)
// started again with the entry's options and $KALTRIX_CALL_REPORT, where the
// call's session writes "connected" once its line is open and "failed <why>"
// when it fails; when the call has ended it is counted in the directory with
// its result.
#pragma once

#include <functional>
#include <string>

#include "host/dialing/phonebook.h"

namespace host {

struct CallOutcome {
    bool connected = false;
    std::string result;      // as LastResult keeps it: "connected", or why the call did not
    std::string unrecorded;  // why the call could not be counted in the directory, or ""
};

struct CallWay {
    std::string phonebook;  // the directory the call is counted in
    std::string iniFile;    // the profile, passed on as --ini when set
    // Away from the user's terminal: standard streams on /dev/null and a
    // session of its own, which goes on if this process ends.
    bool detached = false;
    // Asked while the call runs; true ends it.
    std::function<bool()> stop;
    // Told once, as soon as the call has connected; it goes on.
    std::function<void()> connected;
};

// Runs the call to its end.
CallOutcome PlaceCall(const PhonebookEntry& entry, const CallWay& way);

// The entry `name` of the directory (or the one name begins), called
// without a terminal and without its login script: the line is opened (the
// connection made, the modem dialled) and closed again, and counted as a
// call. "connected", or "failed " and why.
std::string ProbeEntry(const std::string& name, const CallWay& way);

// Why the directory has no entry `name` to call: the reason it was left out
// when it was damaged, the file's refusal, else `notFound`.
std::string WhyNoEntry(const Phonebook& book, const std::string& name, const std::string& notFound);

// The running program's executable.
std::string OwnExecutable();
// A file of this process's own in the user's state directory, not there
// yet; "" when the directory cannot be made.
std::string ScratchFile(const std::string& what);

}  // namespace host
