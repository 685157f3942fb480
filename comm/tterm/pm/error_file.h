// The windowed programs' error file ("pmvtterm.Err", "pmbbsterm.Err") in the
// user's state directory (corelib/config_search.h), never the current one:
// what the program writes to standard error goes there, appended. The file is
// opened only when it is (or becomes) a regular file of the user's, never
// through a symbolic link; otherwise standard error stays as it was.
#pragma once

// True when standard error now goes to the file.
bool RedirectStandardErrorTo(const char* fileName);
