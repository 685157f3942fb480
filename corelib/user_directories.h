// The user's well-known directories as freedesktop's xdg-user-dirs names
// them (the desktop, downloads), for the suite's programs that put files
// there: the setup program's desktop folder, comm's downloads.
#pragma once

#include <string>

namespace corelib {

// The user's home: $HOME, else the password database's, else "/".
std::string HomeDirectory();

// The directory `XDG_<name>_DIR` that ~/.config/user-dirs.dirs (under
// $XDG_CONFIG_HOME when set) gives, else the variable of that name in the
// environment, else $HOME/<fallback>. As `xdg-user-dir` reads them, a value
// is an absolute path or one starting with "$HOME/"; a value that is the home
// itself marks the directory as switched off, and the fallback holds. A
// user-dirs.dirs that others could change is not read.
std::string UserDirectory(const std::string& name, const std::string& fallback);

}  // namespace corelib
