// kaltrix_system_profile DIRECTORY PROGRAMS: writes the system's settings
// that the Debian package installs as configuration files (comm.ini and
// modem.lst for /etc/kaltrix), as kaltrix-setup run as root writes them, for
// programs in PROGRAMS (/usr/bin/). Run by the build; not installed.
#include <cstdio>
#include <string>
#include <vector>

#include "setup/server_profile.h"
#include "setup/setup_jobs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: kaltrix_system_profile DIRECTORY PROGRAMS/\n", stderr);
        return 1;
    }
    setup::SetupTarget target;
    target.system = true;
    target.settings = argv[1];
    target.programs = argv[2];
    std::vector<std::string> problems;
    setup::WriteModemList(target, problems);
    setup::WriteServerProfile(target, problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "kaltrix_system_profile: %s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}
