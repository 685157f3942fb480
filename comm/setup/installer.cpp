// installer: prepares the suite installed in the current directory: its
// dialog asks and runs the three jobs; with --yes they run without asking
// and without a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "setup/desktop_entries.h"
#include "setup/server_profile.h"
#include "setup/setup_dialog.h"
#include "setup/setup_jobs.h"

namespace {

constexpr const char* Usage =
    "usage: kaltrix-setup [--yes [--overwrite-modems]]\n"
    "  Run from the directory the suite is installed in: writes modem.lst (kept when it\n"
    "  exists, unless --overwrite-modems), comm.ini and the user profile's install\n"
    "  directory, and the desktop folder \"Farlight\" with its program entries.\n";

bool Exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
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
    const std::string dir = setup::InstallDirectory();
    if (Exists(setup::ModemListFile) && !overwriteModems) {
        std::printf("Modem list: %s kept\n", setup::ModemListFile);
    } else {
        setup::WriteModemList(problems);
        std::printf("Modem list: %s%s\n", setup::ModemListFile,
                    problems.empty() ? " written" : " not written");
        Report(problems);
    }
    setup::WriteServerProfile(dir, setup::ServerProfileFile, problems);
    std::printf("Server INI file: %s%s\n", setup::ServerProfileFile,
                problems.empty() ? " written" : " written in part");
    Report(problems);
    std::string folder = setup::WriteDesktopObjects(dir, setup::DesktopDirectory(), problems);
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
