// The "Terminals" value of comm.ini's "ComServer" application, as the
// installer writes it: the terminal programs a session can start, each with
// its display name, program path, kind (0 text mode, 2 windowed) and sizes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "corelib/config_search.h"

namespace host {

struct TerminalEntry {
    static constexpr unsigned TextMode = 0, Windowed = 2;  // kind
    std::string displayName;
    std::string program;
    unsigned kind = TextMode;
    unsigned rows = 0, columns = 0;
};

// The entries of the binary table; nothing when it is cut short or a length
// runs past its end.
std::optional<std::vector<TerminalEntry>> ParseTerminalTable(const std::string& bytes);

// The four terminals of the suite under their display names ("VIO VT100",
// "VIO ANSI", "PM VT100", "PM ANSI"), for a session without a comm.ini or one
// whose table does not name them; the programs are bare names.
const std::vector<TerminalEntry>& BuiltInTerminals();

// The windowed terminal of the emulation of a built-in text-mode one named
// by its program or display name ("viobbsterm" gives "pmbbsterm", "VIO
// VT100" "PM VT100"), for a call that opens in a window; any other name as
// it is.
std::string WindowedCounterpart(const std::string& name);

// The table of the profile; empty when the key is missing or damaged.
std::vector<TerminalEntry> ReadTerminalTable(const corelib::ProfileLayers& profile);

}  // namespace host
