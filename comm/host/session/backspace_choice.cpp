/*
 * Settles what Backspace sends from the option, the inherited variable or the kind of line, the
 * first that gives a value.
 */
#include "host/session/backspace_choice.h"

#include <algorithm>
#include <cctype>

namespace host {

std::string BackspaceSetting(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper == "DEL" || upper == "BS" ? upper : "";
}

std::string BackspaceFor(const Options& options, const char* inherited) {
    if (!options.backspace.empty()) return options.backspace;
    // An inherited value that BackspaceSetting does not know, such as "delete", counts as unset
    // and the line decides.
    if (inherited)
        if (std::string setting = BackspaceSetting(inherited); !setting.empty()) return setting;
    const bool unixLogin = options.line == Options::LineKind::Program ||
                           (options.line == Options::LineKind::Tcp && options.telnet);
    return unixLogin ? "DEL" : "";
}

}  // namespace host
