// What the setup program writes into the server profile "comm.ini" and the
// user profile: the "ComServer" keys with their binary terminal and
// automatic-download tables, "Install"/"FirstRun", and "Kaltrix"/"Install Dir".
#pragma once

#include <string>
#include <vector>

namespace setup {

// "Terminals": the four terminal programs under the install directory
// (which ends in '/').
std::string EncodeTerminalTable(const std::string& installDir);

// "AutoDLStrings": one entry, "ZModem Receive" started by the Zmodem ZRQINIT start.
std::string AutoDownloadTable();

// Writes "Install Dir" into the user profile and the "ComServer" keys into
// `iniFile`: "Terminals" and "FirstRun" always, the others only where they
// are missing (making the download, script and upload directories they name),
// and the path of the m2zmodem beside the installer where none is kept.
// Nothing stops on a failure; each one is added to `problems` in a line.
void WriteServerProfile(const std::string& installDir, const std::string& iniFile,
                        std::vector<std::string>& problems);

}  // namespace setup
