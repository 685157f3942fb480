// The setup program's desktop objects as freedesktop desktop entries: the
// folder "Farlight" is a directory on the user's desktop, and each program
// object a "<object id>.desktop" file in it, replaced when it exists.
#pragma once

#include <string>
#include <vector>

namespace setup {

// The user's desktop directory: XDG_DESKTOP_DIR (see corelib::UserDirectory), else ~/Desktop.
std::string DesktopDirectory();

// One argument of an Exec line, quoted as the desktop-entry format asks
// (reserved characters inside double quotes, with ", `, $ and \ escaped),
// and '%' doubled.
std::string ExecArgument(const std::string& argument);

// A value of type string: \, newline, tab and CR escaped.
std::string StringValue(const std::string& value);

// Makes the folder and the three program entries for the suite installed in
// `installDir` (ending in '/'); returns the folder. Failures are added to
// `problems` and the rest goes on. `status` is told when each step starts.
std::string WriteDesktopObjects(const std::string& installDir, const std::string& desktop,
                                std::vector<std::string>& problems,
                                void (*status)(const char*, void*) = nullptr, void* context = nullptr);

}  // namespace setup
