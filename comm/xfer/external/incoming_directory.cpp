#include "xfer/external/incoming_directory.h"

#include "giomt/received_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace xfer_external {

namespace {

constexpr unsigned kLastFreshNumber = 999;

// A descriptor closed at the end of the scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The process's file mode mask, without changing it (umask() would, for a
// moment, for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// The name the kit gives a file a sender named `received`.
std::string KitName(const std::string& received) {
    std::string name = giomt::ReceivedFile::SafeName(received);
    if (!name.empty() && name.front() == '.') name.front() = '_';
    return name;
}

// Moves `name` of `from` to `to` unless `to` has that name; false with errno
// EEXIST when it has. A file system without renameat2's flags gets a link
// and an unlink, which refuse an existing name in the same way.
bool MoveWithoutReplacing(int from, const std::string& name, int to, const std::string& target) {
    if (renameat2(from, name.c_str(), to, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (linkat(from, name.c_str(), to, target.c_str(), 0) != 0) return false;
    unlinkat(from, name.c_str(), 0);
    return true;
}

std::vector<std::string> NamesIn(int directory) {
    std::vector<std::string> names;
    const int listed = dup(directory);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) close(listed);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string IncomingDirectory::File::Line() const {
    switch (outcome) {
        case Outcome::Delivered:
            return delivered == received ? delivered : received + ": received as " + delivered;
        case Outcome::Skipped:
            return received + ": skipped, a file of that name is there";
        case Outcome::Kept:
            break;
    }
    return received + ": left in " + kept_in;
}

IncomingDirectory::IncomingDirectory(const std::string& download_dir) : downloadDir_(download_dir) {
    std::string templ = download_dir + "/.kaltrix-incoming-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr)
        error_ = "cannot make a directory to receive into in " + download_dir + ": " + std::strerror(errno);
    else
        path_ = templ;
}

IncomingDirectory::~IncomingDirectory() {
    if (!path_.empty()) rmdir(path_.c_str());
}

std::vector<IncomingDirectory::File> IncomingDirectory::Deliver(bool skip_existing) {
    std::vector<File> files;
    const Descriptor from(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor to(open(downloadDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (from.get() < 0) return files;
    const mode_t mask = CurrentUmask();
    for (const std::string& name : NamesIn(from.get())) {
        File file{name, "", Outcome::Kept, path_};
        struct stat info {};
        if (to.get() < 0 || fstatat(from.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            files.push_back(file);
            continue;
        }
        // A received file is data: never executable, whatever the sender's mode was.
        fchmodat(from.get(), name.c_str(), ((info.st_mode & 0666) & ~mask) | S_IRUSR | S_IWUSR, 0);
        const std::string base = KitName(name);
        for (unsigned n = 0; n <= kLastFreshNumber; ++n) {
            const std::string target = n == 0 ? base : base + "." + std::to_string(n);
            if (MoveWithoutReplacing(from.get(), name, to.get(), target)) {
                file.delivered = target;
                file.outcome = Outcome::Delivered;
                break;
            }
            if (errno != EEXIST) break;
            if (skip_existing) {
                unlinkat(from.get(), name.c_str(), 0);
                file.outcome = Outcome::Skipped;
                break;
            }
        }
        files.push_back(file);
    }
    if (std::any_of(files.begin(), files.end(), [](const File& f) { return f.outcome == Outcome::Kept; }))
        path_.clear();  // kept, with what it holds
    return files;
}

}  // namespace xfer_external
