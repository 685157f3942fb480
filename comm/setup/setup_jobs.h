// The setup program's three jobs, run one after the other: the modem list,
// the profile, and the desktop objects. Whose files they write depends on
// who runs it (SetupTarget). No job stops on a failure: each one is added to
// `problems` and the sequence goes on.
#pragma once

#include <string>
#include <vector>

namespace setup {

// What a run of the setup program prepares. Run as root, the system's
// server profile and modem list, in the system's settings place
// (/etc/kaltrix, or the prefix's etc/kaltrix: see corelib/config_search.h),
// which everyone reads. Run as anyone else, only that user's own files: the
// same two in the user's settings place ($XDG_CONFIG_HOME/kaltrix), and the
// user's script and download directories; the system's are left as they
// are.
struct SetupTarget {
    bool system = false;
    std::string programs;  // the suite's programs: the setup program's own directory, ending in '/'
    std::string settings;  // the settings place written to
    std::string ModemList() const { return settings + "/modem.lst"; }
    std::string Profile() const { return settings + "/comm.ini"; }
    // Where a session looks first for the scripts named to it (a user's).
    std::string Scripts() const { return settings + "/scripts"; }
    static std::string Downloads();
};

// The target of this run, by who runs it and where the setup program lies.
SetupTarget TargetOfThisRun();

// Makes the target's settings place when it is missing (the system's
// readable by all, the user's private); false with a line in `problems`
// when it cannot be made.
bool MakeSettingsPlace(const SetupTarget& target, std::vector<std::string>& problems);

// Makes a user's own directories when they are missing, private: the
// script directory and the user's download directory (corelib::
// UserDirectory), where a session's downloads go unless one is chosen.
void MakeUserDirectories(const SetupTarget& target, std::vector<std::string>& problems);

// Writes the target's modem list from its start.
void WriteModemList(const SetupTarget& target, std::vector<std::string>& problems);

}  // namespace setup
