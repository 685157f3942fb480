// Where a terminal's key file lives: the directories searched for
// <base>.key, in order (see keyrun.h for the list and why).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> KeyFileDirectories();
// The first directory that holds <base>.key as a regular file; empty with
// *found false when none does.
std::string FindKeyFileDirectory(const std::string& base, bool* found);
