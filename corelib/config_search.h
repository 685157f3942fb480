// Where the suite's settings come from, for every reader of them: profiles
// (comm.ini), key programs, emulation settings (vt100.ini, ansibbs.ini),
// modem lists, macro spaces, phone books and scripts. A file named on the
// command line (--ini, --modems) is read alone; otherwise these places are
// searched, in this order:
//   1. $KALTRIX_DATA_DIR, when it is set: a place named explicitly;
//   2. the user's: $XDG_CONFIG_HOME/kaltrix, else ~/.config/kaltrix;
//   3. the system's: /etc/kaltrix for a suite installed in /usr, else the
//      prefix's etc/kaltrix (a prefix install, or the build tree);
//   4. the installed data: the prefix's share/kaltrix.
// The prefix is the directory above the running program's bin/. The current
// directory is never searched: downloads, archives and other people's files
// land there, and a settings file chooses what the suite runs. Every file
// found and the place that holds it must pass the trust rule
// (trusted_file.h) before the file is opened.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace corelib {

// The directory above the one the running program lies in ("/usr" for
// /usr/bin/kaltrix).
std::string SuitePrefix();

std::string UserSettingsDirectory();
std::string SystemSettingsDirectory();
std::string InstalledDataDirectory();
// The places above, in the order they are searched.
std::vector<std::string> SettingsPlaces();

// The user's state directory, for what the suite leaves behind as it runs
// (logs, captures): $XDG_STATE_HOME/kaltrix, else ~/.local/state/kaltrix.
std::string UserStateDirectory();
// `name` in the user's state directory, which is made private (0700) when
// it is missing; "" with `error` set when it cannot be made.
std::string UserStateFile(const std::string& name, std::string& error);

// Makes `directory`, and what it lacks above it, with `mode` (less the
// umask): 0700 for the user's places, 0755 for the system's. A directory that
// is there already is left as it is. False, with `error` saying why and
// errno set, when it cannot be made or is no directory.
bool MakeDirectories(const std::string& directory, mode_t mode, std::string& error);

// The trust rule for a file of settings and the directory that holds it,
// which itself must lie in a directory nobody else may change: "" or one line
// that names what is refused and why. A missing file gives "".
std::string UntrustedSettingsReason(const std::string& path);

struct FoundSettings {
    std::string path;     // empty when no place holds the file
    std::string refusal;  // the trust rule's line when the first one found is refused
};

// The first of the places that holds `name` (a file name, or a relative path
// such as "scripts/login.cmd"). A file refused by the trust rule ends the
// search with its refusal: a lower place's file does not stand in for it.
// Anything there but a regular file is refused as well.
FoundSettings FindSettingsFile(const std::string& name);

// A file named explicitly (--ini, --modems): it must exist, be readable and
// pass the trust rule; otherwise refusal says why in one line.
FoundSettings NamedSettingsFile(const std::string& path);

// The files of a profile, read key by key from the first that holds the
// key; writes go to `written`, whose directory is made when it is missing.
struct ProfileLayers {
    std::string written;
    std::vector<std::string> read;
    bool makeDirectory = false;
};

// The profile `name` of every place, written to the user's.
ProfileLayers SettingsProfile(const std::string& name);
// One file alone, read and written (a profile named explicitly).
ProfileLayers SingleProfile(const std::string& path);
// The first refusal among the files of `layers` that exist; "" when every
// one may be believed.
std::string UntrustedProfileReason(const ProfileLayers& layers);

}  // namespace corelib
