// The profile a session and `comm --settings` read: the comm.ini that --ini
// names, alone, else comm.ini of every settings place (corelib/
// config_search.h), read key by key and written to the user's, so what the
// user saves never hides the system's profile. Never one in the current
// directory: a comm.ini chooses the programs a session runs.
#pragma once

#include <string>

#include "corelib/config_search.h"

namespace host {

// The profile's files; error set, in one line, when the one --ini names
// cannot be read, or when any file of the profile is not to be trusted
// (corelib/trusted_file.h): then the session stops with that line.
corelib::ProfileLayers FindProfile(const std::string& given, std::string& error);

}  // namespace host
