#include "setup/setup_jobs.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "setup/modem_list.h"

namespace setup {

std::string InstallDirectory() {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return "./";
    std::string dir = cwd;
    if (dir.back() != '/') dir += '/';
    return dir;
}

void WriteModemList(std::vector<std::string>& problems) {
    std::string bytes = EncodeModemList(BuiltInModems());
    int fd = ::open(ModemListFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problems.push_back(std::string("cannot write ") + ModemListFile + ": " + std::strerror(errno));
        return;
    }
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        problems.push_back(std::string("cannot write ") + ModemListFile + ": " + std::strerror(errno));
    ::close(fd);
}

}  // namespace setup
