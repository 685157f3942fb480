// installer: prepares the suite it belongs to (setup_jobs.h): run as root the
// system's profile and modem list, run as a user only that user's files. Its
// dialog asks and runs the three jobs; with --yes they run without asking
// and without a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "corelib/config_search.h"
#include "setup/desktop_entries.h"
#include "setup/server_profile.h"
#include "setup/setup_dialog.h"
#include "setup/setup_jobs.h"

namespace {

constexpr const char* Usage =
    "usage: kaltrix-setup [--yes [--overwrite-modems]]\n"
    "  Run as root: writes the system's modem.lst (kept when it exists, unless\n"
    "  --overwrite-modems) and comm.ini in /etc/kaltrix (a prefix install's etc/kaltrix).\n"
    "  Run as a user: writes only your own, in ~/.config/kaltrix, with your script\n"
    "  and download directories. Then the desktop folder \"Farlight\" with its entries.\n";

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Names every skipped failure on standard error; the jobs go on regardless.
void Report(std::vector<std::string>& problems) {
    for (const std::string& p : problems) std::fprintf(stderr, "kaltrix-setup: %s\n", p.c_str());
    problems.clear();
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform;
}

int RunDialog(int& argc, char** argv) {
    winlib::Application app(argc, argv);
    winlib::theApplication = &app;
    std::vector<std::string> problems;
    {
        setup::SetupDialog dialog;
        if (dialog.Window() == 0) {
            std::fputs("kaltrix-setup: cannot build the setup dialog\n", stderr);
            return 1;
        }
        dialog.Show();
        app.Run();
        problems = dialog.Problems();
    }
    Report(problems);
    return 0;
}

int RunUnattended(bool overwriteModems) {
    std::vector<std::string> problems;
    const setup::SetupTarget target = setup::TargetOfThisRun();
    if (!target.system)
        std::printf("Not run as root: only your own files are written; the system's in %s are left as they are\n",
                    corelib::SystemSettingsDirectory().c_str());
    setup::MakeSettingsPlace(target, problems);
    const std::string modems = target.ModemList();
    if (Exists(modems) && !overwriteModems) {
        std::printf("Modem list: %s kept\n", modems.c_str());
    } else {
        setup::WriteModemList(target, problems);
        std::printf("Modem list: %s%s\n", modems.c_str(), problems.empty() ? " written" : " not written");
    }
    Report(problems);
    setup::WriteServerProfile(target, problems);
    std::printf("%s: %s%s\n", target.system ? "Server INI file" : "Your INI file", target.Profile().c_str(),
                problems.empty() ? " written" : " written in part");
    Report(problems);
    if (!target.system) {
        setup::MakeUserDirectories(target, problems);
        std::printf("Script directory: %s\nDownload directory: %s\n", target.Scripts().c_str(),
                    setup::SetupTarget::Downloads().c_str());
        Report(problems);
    }
    std::string folder = setup::WriteDesktopObjects(target.programs, setup::DesktopDirectory(), problems);
    std::printf("Desktop objects: %s%s\n", folder.c_str(), problems.empty() ? "" : " (in part)");
    Report(problems);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool yes = false, overwriteModems = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") == 0) {
            yes = true;
        } else if (std::strcmp(argv[i], "--overwrite-modems") == 0) {
            overwriteModems = true;
        } else {
            std::fputs(Usage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 1;
        }
    }
    if (yes) return RunUnattended(overwriteModems);
    if (overwriteModems) {
        std::fputs(Usage, stderr);
        return 1;
    }
    if (!HasDisplay()) {
        std::fputs("kaltrix-setup: no display for the setup dialog; run kaltrix-setup --yes\n", stderr);
        return 1;
    }
    return RunDialog(argc, argv);
}
