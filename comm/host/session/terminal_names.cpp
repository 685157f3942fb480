/*
 * Chooses the names a terminal goes by: EmulationOf reads the emulation from the program's name,
 * NamesOf holds the fixed names for it, and TermFor picks one by the command on the line.
 */
#include "host/session/terminal_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace host {

namespace {

bool LeavesTheMachine(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // Without a '/' rfind gives npos, and adding 1 wraps to 0, so the whole word is kept. Only
    // this first word counts: "env ssh host" is taken as a local program.
    const std::string name = argv[0].substr(argv[0].rfind('/') + 1);
    constexpr std::array<std::string_view, 7> remote = {"ssh",    "slogin", "autossh", "mosh",
                                                        "telnet", "rlogin", "rsh"};
    return std::find(remote.begin(), remote.end(), name) != remote.end();
}

}  // namespace

Emulation EmulationOf(const std::string& terminalName) {
    // The directory is cut off first, so "/opt/ansi/viovtterm" is still VT100.
    std::string lower = terminalName.substr(terminalName.rfind('/') + 1);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("bbs") != std::string::npos || lower.find("ansi") != std::string::npos
               ? Emulation::AnsiBbs
               : Emulation::Vt100;
}

const TerminalNames& NamesOf(Emulation emulation) {
    // Static, so the returned reference stays valid after the call.
    static const TerminalNames vt100{"kaltrix-vt100", "vt100", {"VT100", "DEC-VT100"}};
    static const TerminalNames ansiBbs{"kaltrix-ansibbs", "ansi.sys", {"ANSI", "ANSI-BBS"}};
    return emulation == Emulation::AnsiBbs ? ansiBbs : vt100;
}

std::string TermFor(Emulation emulation, const std::vector<std::string>& argv) {
    const TerminalNames& names = NamesOf(emulation);
    return LeavesTheMachine(argv) ? names.everywhere : names.ownEntry;
}

}  // namespace host
