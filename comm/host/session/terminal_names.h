// The names by which programs and hosts on the line know the terminal. Its
// emulation (VT100 or ANSI-BBS) follows from the terminal program's name;
// each has a terminfo entry of our own that says exactly what it does
// ("kaltrix-vt100", "kaltrix-ansibbs"), a name every system knows whose
// capabilities it has too, for programs that leave the machine, and the
// names a telnet server is told when it asks (TERMINAL-TYPE), in order.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class Emulation { Vt100, AnsiBbs };

// ANSI-BBS for a name that says "bbs" or "ansi" (viobbsterm, pmbbsterm,
// "VIO ANSI", "PM ANSI"), VT100 for every other.
Emulation EmulationOf(const std::string& terminalName);

struct TerminalNames {
    std::string ownEntry;                  // our terminfo entry
    std::string everywhere;                // an entry every system has
    std::vector<std::string> telnetTypes;  // TERMINAL-TYPE answers
};

const TerminalNames& NamesOf(Emulation emulation);

// The TERM of the program on the line: our own entry, which an installed
// suite has where ncurses looks (and a build tree in ~/.terminfo once the
// user installed it there with --install-terminfo), and the session's
// TERMINFO_DIRS names besides; for a program that leaves the machine (ssh,
// slogin, autossh, mosh, telnet, rlogin, rsh, by the name of argv[0]), whose
// far end has no entry of ours, the name every system has.
std::string TermFor(Emulation emulation, const std::vector<std::string>& argv);

}  // namespace host
