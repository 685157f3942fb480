/*
 * Works out whose files this run prepares and writes those that need no window. The effective user
 * id picks the settings place, and the link to the running program gives the program directory.
 * The other functions take the resulting SetupTarget and append a line to the caller's list on a
 * failure. The settings place has to exist before WriteModemList can create its file there.
 */
#include "setup/setup_jobs.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "corelib/config_search.h"
#include "corelib/user_directories.h"
#include "setup/modem_list.h"

namespace setup {

namespace {

std::string ProgramDirectory() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    // readlink adds no closing zero, so the text is built from the length it returned.
    std::string text(path, static_cast<std::size_t>(n));
    // "/usr/bin/kaltrix-setup" gives "/usr/bin/": the + 1 keeps the slash, as program names are
    // appended directly.
    return text.substr(0, text.rfind('/') + 1);
}

}  // namespace

SetupTarget TargetOfThisRun() {
    const bool system = ::geteuid() == 0;
    return {system, ProgramDirectory(),
            system ? corelib::SystemSettingsDirectory() : corelib::UserSettingsDirectory()};
}

bool MakeSettingsPlace(const SetupTarget& target, std::vector<std::string>& problems) {
    std::string error;
    const bool made = corelib::MakeDirectories(target.settings, target.system ? 0755 : 0700, error);
    if (!made) problems.push_back(error);
    return made;
}

std::string SetupTarget::Downloads() { return corelib::UserDirectory("DOWNLOAD", "Downloads"); }

void MakeUserDirectories(const SetupTarget& target, std::vector<std::string>& problems) {
    for (const std::string& directory : {target.Scripts(), SetupTarget::Downloads()}) {
        std::string error;
        if (!corelib::MakeDirectories(directory, 0700, error)) problems.push_back(error);
    }
}

void WriteModemList(const SetupTarget& target, std::vector<std::string>& problems) {
    const std::string file = target.ModemList();
    std::string bytes = EncodeModemList(BuiltInModems());
    // O_TRUNC empties an old list, and O_NOFOLLOW makes the open fail when modem.lst is itself a
    // symbolic link. 0644 matters only for a new file.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problems.push_back("cannot write " + file + ": " + std::strerror(errno));
        return;
    }
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        problems.push_back("cannot write " + file + ": " + std::strerror(errno));
    ::close(fd);
}

}  // namespace setup
