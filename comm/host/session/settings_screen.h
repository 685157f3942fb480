// `kaltrix --settings` on a terminal without a display: the protocol modules'
// settings in a menu on the text-mode screen ("[CKermit] WinSize = 4"). Enter
// edits the chosen value on the bottom line; a value taken is written into
// comm.ini at once (atomically, as every profile write) and the menu shows
// what the module then keeps, with a word when it kept another value than
// the one typed. Esc leaves.
#pragma once

#include <functional>
#include <string>

#include "corelib/profile_format.h"

namespace host {

struct SettingsScreenResult {
    int changed = 0;
    std::string failure;  // a write that failed, in words
};

// `inForce` reads the settings the modules keep in the file now.
SettingsScreenResult EditSettingsOnScreen(const std::string& iniFile,
                                          const std::function<corelib::ProfileData()>& inForce);

// A value as the user reads and types it: a text without its zero, anything
// else in hexadecimal ("0x0A1B").
std::string ShownValue(const std::string& value);
// The bytes to store for what the user typed over `before`: a text (with its
// zero) unless `before` was shown in hexadecimal and `typed` is hexadecimal.
std::string StoredValue(const std::string& before, const std::string& typed);

}  // namespace host
