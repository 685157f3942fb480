// What the setup program writes into the server profile "comm.ini": the
// "ComServer" keys with their binary terminal and automatic-download tables,
// and "Install"/"FirstRun".
#pragma once

#include <string>
#include <vector>

#include "setup/setup_jobs.h"

namespace setup {

// "Terminals": the four terminal programs in the suite's program directory
// (which ends in '/').
std::string EncodeTerminalTable(const std::string& programs);

// "AutoDLStrings": one entry, "ZModem Receive" started by the Zmodem ZRQINIT start.
std::string AutoDownloadTable();

// Writes the "ComServer" keys: run as root into the system's comm.ini,
// "Terminals" and "FirstRun" always, the others only where they are missing;
// run as a user into that user's comm.ini only what the profile of every
// place does not hold yet, so the system's values keep holding. Places for
// files (downloads, scripts, uploads) are each user's and never go into the
// system's profile. Nothing stops on a failure; each one is added to
// `problems` in a line.
void WriteServerProfile(const SetupTarget& target, std::vector<std::string>& problems);

}  // namespace setup
