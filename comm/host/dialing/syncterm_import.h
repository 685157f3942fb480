// A SyncTERM BBS list (syncterm.lst: an INI file, one section per board with
// ConnectionType, Address, Port, BPSRate and Comment) read into dialing
// directory entries: Telnet, Raw, Serial and Shell entries map; RLogin, SSH,
// Modem (a number without a modem record) and anything else are skipped and
// named in the report, as are entries whose name is there already.
#pragma once

#include <string>
#include <vector>

#include "host/dialing/phonebook.h"

namespace host {

struct ImportReport {
    std::vector<std::string> imported;  // entry names
    std::vector<std::string> skipped;   // "[Name] why"
    std::string failure;                // the list or the directory could not be read or written
};

// The entries of the list's text, and what does not map.
std::vector<PhonebookEntry> ReadSyncTermList(const std::string& text, std::vector<std::string>& skipped);
// Adds the entries of `listFile` to the directory at `phonebookPath`.
ImportReport ImportSyncTermList(const std::string& listFile, const std::string& phonebookPath);

}  // namespace host
