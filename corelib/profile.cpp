/*
 * Stores settings as application, key and value entries in INI files, and reads the files from
 * disk again for each query. A ProfileFile carries a handle number, which LayersOf turns into one
 * file to write and a list of files to read. Queries go through Lookup to LoadLayers, which merges
 * the readable files into one ProfileData. Writes go through Change to Update, which reloads the
 * written file alone under a lock, applies a callback and renames a new file into place. Callers
 * learn the outcome from the object's result and error fields.
 */
#include "corelib/profile.h"

#include "corelib/config_search.h"
#include "corelib/profile_format.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using corelib::ProfileData;
using corelib::ProfileLayers;

// A profile larger than this is not a profile; only its start is read.
constexpr size_t MaxProfileFile = 64u << 20;
// How long a write waits for another writer before it gives up.
constexpr auto LockPatience = std::chrono::seconds(10);

// Guards the table, the handle counter and both sets of reported paths. Load takes it for its
// messages, so no caller of Load may hold it.
std::mutex tableLock;
std::map<unsigned long, ProfileLayers> openProfiles;
unsigned long lastHandle = 0;
std::set<std::string> reportedDamage;
std::set<std::string> reportedRefusal;

std::string EnvDir(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + fallbackUnderHome;
}

std::string UserProfilePath() { return EnvDir("XDG_CONFIG_HOME", "/.config") + "/kaltrix/user.ini"; }

std::string SystemProfilePath() {
    // Only the first entry counts: "/a:/b" gives /a/kaltrix/system.ini.
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string first =
        dirs && *dirs == '/' ? std::string(dirs).substr(0, std::string(dirs).find(':')) : "/etc/xdg";
    return first + "/kaltrix/system.ini";
}

bool LayersOf(unsigned long handle, ProfileLayers& layers) {
    // Where long has 64 bits, -1 converts to ~0UL and differs from 0xFFFFFFFF, so both are
    // accepted.
    if (handle == HINI_USERPROFILE || handle == ~0UL) {
        layers = corelib::SingleProfile(UserProfilePath());
        layers.makeDirectory = true;
        return true;
    }
    std::lock_guard<std::mutex> guard(tableLock);
    auto found = openProfiles.find(handle);
    if (found == openProfiles.end()) return false;
    layers = found->second;
    return true;
}

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A profile reached through a symbolic link is replaced where it lives.
std::string Target(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st;
    // rename would replace the link and not the file behind it. When realpath fails, as for a
    // dangling link, the path stays as given.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

bool ReadWhole(const std::string& path, std::string& text, int& error) {
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        error = errno;
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            close(file);
            return false;
        }
        if (got == 0 || text.size() >= MaxProfileFile) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(file);
    return true;
}

// The profile as it is on disk now; a missing file is an empty profile. A
// file too large to be read whole is read in part, and `whole` says so: a
// write must not replace it with that part.
bool Load(const std::string& path, ProfileData& data, int& error, bool* whole = nullptr) {
    if (std::string refusal = corelib::UntrustedSettingsReason(path); !refusal.empty()) {
        std::lock_guard<std::mutex> guard(tableLock);
        if (reportedRefusal.insert(path).second) std::fprintf(stderr, "Kaltrix: %s\n", refusal.c_str());
        error = EPERM;
        return false;
    }
    std::string text;
    if (!ReadWhole(path, text, error)) {
        // error keeps ENOENT although the load succeeds with an empty profile, so callers may look
        // at it only after false.
        if (error != ENOENT) return false;
        data = {};
        return true;
    }
    // A file of exactly the limit counts as cut too, since its size does not tell it from a longer
    // one.
    if (whole) *whole = text.size() < MaxProfileFile;
    corelib::ParseDamage damage;
    data = corelib::ParseProfile(text, damage);
    if (damage.lines) {
        std::lock_guard<std::mutex> guard(tableLock);
        if (reportedDamage.insert(path).second)
            std::fprintf(stderr, "Kaltrix: profile %s is damaged: %u line(s) skipped, the first at line %u\n",
                         path.c_str(), damage.lines, damage.firstLine);
    }
    return true;
}

// Owns one descriptor and closes it on each way out of Update; a copy would close the same number
// twice. Closing the directory's descriptor also drops its flock.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A blocking flock has no timeout, so this polls every 2 ms. On false errno holds the reason; the
// timeout sets it because the last failure may have been EINTR.
bool LockExclusive(int fd) {
    auto giveUp = std::chrono::steady_clock::now() + LockPatience;
    while (flock(fd, LOCK_EX | LOCK_NB) < 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() > giveUp) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Temporary files of writers that died before their rename. Only called under
// the lock, when no live writer has one.
void RemoveLeftovers(const std::string& dir, const std::string& prefix) {
    // mkostemp fills in six characters, so for the 13-byte prefix ".user.ini.tmp" only names of 19
    // bytes match, which spares longer or shorter names with the same start.
    DIR* listing = opendir(dir.c_str());
    if (!listing) return;
    while (dirent* entry = readdir(listing))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
            std::strlen(entry->d_name) == prefix.size() + 6)
            unlink((dir + "/" + entry->d_name).c_str());
    closedir(listing);
}

bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Re-reads the profile under the lock, applies the change and replaces the
// file atomically. Writers lock the directory, which outlives every rename
// of the file and leaves no lock file behind. Returns 0 or the errno that
// stopped it.
int Update(const std::string& givenPath, bool makeDirs, const std::function<void(ProfileData&)>& change) {
    // With the path resolved first, the lock, the temporary file and the rename all use the real
    // file's directory; rename cannot cross file systems.
    std::string path = Target(givenPath);
    std::string dir = DirOf(path);
    std::string base = path.substr(path.rfind('/') + 1);
    std::string failure;
    if (makeDirs && !corelib::MakeDirectories(dir, 0700, failure)) return errno;
    FileDescriptor directory(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // flock belongs to the open file description, so threads of this process exclude each other
    // just as processes do. Writers of different profiles in one directory also wait for each
    // other.
    if (directory.get() < 0 || !LockExclusive(directory.get())) return errno;

    std::string prefix = "." + base + ".tmp";
    RemoveLeftovers(dir, prefix);
    ProfileData data;
    int error = 0;
    bool whole = true;
    if (!Load(path, data, error, &whole)) return error;
    if (!whole) return EFBIG;
    // The file is rewritten even when the change alters nothing, such as removing a key that is
    // absent.
    change(data);
    std::string text = corelib::FormatProfile(data);

    struct stat old;
    mode_t mode;
    if (stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With umask 022 a
        // new profile gets 0644, where mkostemp alone would leave 0600.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = dir + "/" + prefix + "XXXXXX";
    FileDescriptor out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) return errno;
    // The contents must reach the disk before rename makes them visible, or a crash could leave
    // the name on an incomplete file. The first failing step skips the rest, and its errno is
    // saved before unlink can change it.
    if (!WriteAll(out.get(), text) || fchmod(out.get(), mode) < 0 || fsync(out.get()) < 0 ||
        close(out.release()) < 0 || rename(temp.c_str(), path.c_str()) < 0) {
        error = errno;
        unlink(temp.c_str());
        return error;
    }
    // Makes the rename itself durable; the new file is already in place, so a failure here is not
    // reported.
    fsync(directory.get());
    return 0;
}

bool ValidName(const char* name) { return std::strlen(name) <= corelib::MaxProfileName; }

}  // namespace

// A relative name is joined with the current directory now, so a later chdir does not change which
// file the handle means.
ProfileFile::ProfileFile(const char* name, unsigned long anchorBlock) : anchor(anchorBlock), fileName(name) {
    if (!name || !*name) {
        error = EINVAL;
        return;
    }
    std::string path = name;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            error = static_cast<unsigned long>(errno);
            return;
        }
        path = std::string(cwd) + "/" + path;
    }
    Register(corelib::SingleProfile(path));
}

ProfileFile::ProfileFile(const corelib::ProfileLayers& layers, unsigned long anchorBlock) : anchor(anchorBlock) {
    if (layers.written.empty() || layers.read.empty()) {
        error = EINVAL;
        return;
    }
    fileName = nullptr;
    Register(layers);
}

void ProfileFile::Register(const corelib::ProfileLayers& layers) {
    std::lock_guard<std::mutex> guard(tableLock);
    handle = ++lastHandle;
    openProfiles[handle] = layers;
    opened = 1;
    result = 1;
}

// Borrows a handle without checking it. opened stays 0, so the destructor leaves the table entry
// to the object that registered it.
ProfileFile::ProfileFile(unsigned long given) : handle(given) {}

ProfileFile::~ProfileFile() {
    if (!opened) return;
    std::lock_guard<std::mutex> guard(tableLock);
    openProfiles.erase(handle);
}

namespace {

// Runs one change of the object's profile and records its outcome.
unsigned long Change(ProfileFile& profile, const char* app, const char* key,
                     const std::function<void(ProfileData&)>& change) {
    ProfileLayers layers;
    int error = 0;
    // A write needs an application, while a null key passes as the request to remove the whole
    // application.
    if (!app || !ValidName(app) || (key && !ValidName(key)))
        error = EINVAL;
    else if (!LayersOf(profile.handle, layers))
        error = EBADF;
    else
        error = Update(layers.written, layers.makeDirectory, change);
    profile.error = static_cast<unsigned long>(error);
    return profile.result = error ? 0 : 1;
}

// The value of a key; with no key the names of the application's keys, with
// no application the names of the applications (each with its zero, and a
// zero after the last).
// The profile as its layers show it: each key from the first layer that
// holds it. A layer that cannot be read or believed is left out; with none
// left, `error` says why.
bool LoadLayers(const ProfileLayers& layers, ProfileData& merged, int& error) {
    bool any = false;
    // Walking from last to first lets the first layer win through overwriting: with x=1 in the
    // first and x=2 in the second, 2 is stored and then replaced by 1.
    for (auto layer = layers.read.rbegin(); layer != layers.read.rend(); ++layer) {
        ProfileData data;
        int failure = 0;
        if (!Load(*layer, data, failure)) {
            error = failure;
            continue;
        }
        any = true;
        for (const corelib::ProfileApp& app : data.apps)
            for (const auto& [key, value] : app.keys) merged.Set(app.name, key, value);
    }
    return any;
}

// The keys a and bc are listed as a, 0, b, c, 0, 0, six bytes. An empty profile asked for its
// applications gives a single zero and counts as found, but an unknown application is ENOENT.
bool Lookup(ProfileFile& profile, const char* app, const char* key, std::string& value) {
    ProfileLayers layers;
    ProfileData data;
    int error = 0;
    if (!LayersOf(profile.handle, layers)) {
        profile.error = EBADF;
        return false;
    }
    if (!LoadLayers(layers, data, error)) {
        profile.error = static_cast<unsigned long>(error);
        return false;
    }
    value.clear();
    if (!app) {
        for (auto& a : data.apps) value += a.name + '\0';
    } else if (!key) {
        corelib::ProfileApp* found = data.FindApp(app);
        if (!found) {
            profile.error = ENOENT;
            return false;
        }
        for (auto& kv : found->keys) value += kv.first + '\0';
    } else {
        const std::string* found = data.Find(app, key);
        if (!found) {
            profile.error = ENOENT;
            return false;
        }
        value = *found;
        return true;
    }
    value += '\0';
    return true;
}

// Lookup touches error only when it fails, so success has to clear what an earlier call left.
bool Query(ProfileFile& profile, const char* app, const char* key, std::string& value) {
    bool found = Lookup(profile, app, key, value);
    if (found) profile.error = 0;
    return found;
}

}  // namespace

unsigned long ProfileFile::WriteString(const char* app, const char* key, const char* text) {
    return WriteData(app, key, text, text ? std::strlen(text) + 1 : 0);
}

unsigned long ProfileFile::WriteData(const char* app, const char* key, const void* data,
                                     unsigned long length) {
    if (data && length > corelib::MaxProfileValue) {
        error = EFBIG;
        return result = 0;
    }
    std::string value = data ? std::string(static_cast<const char*>(data), length) : std::string();
    // Runs inside Update, after the reload and under the lock. A removal touches the written file
    // alone, so in a layered profile another layer's value can show through afterwards.
    return Change(*this, app, key, [&](ProfileData& profile) {
        if (!key)
            profile.RemoveApp(app);
        else if (!data)
            profile.Remove(app, key);
        else
            profile.Set(app, key, value);
    });
}

unsigned long ProfileFile::WriteInt(const char* app, const char* key, long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%li", value);
    return WriteString(app, key, text);
}

// With a null key or application this measures the list of names. result tells an empty value,
// size 0 with result 1, from a missing one.
unsigned long ProfileFile::GetDataSize(const char* app, const char* key) {
    std::string value;
    result = Query(*this, app, key, value) ? 1 : 0;
    return result ? value.size() : 0;
}

unsigned long ProfileFile::GetData(const char* app, const char* key, void* buffer, unsigned long& length) {
    std::string value;
    if (!Query(*this, app, key, value)) {
        length = 0;
        return result = 0;
    }
    // With room for 4 bytes and a value of 6, length becomes 4 and result 0, while error is 0
    // because the lookup itself succeeded.
    unsigned long copied = value.size() < length ? value.size() : length;
    if (copied) std::memcpy(buffer, value.data(), copied);
    length = copied;
    return result = copied == value.size() ? 1 : 0;
}

unsigned long ProfileFile::GetString(const char* app, const char* key, char* buffer, unsigned long max,
                                     const char* fallback) {
    std::string value;
    result = Query(*this, app, key, value) ? 1 : 0;
    if (!result) value = std::string(fallback ? fallback : "") + '\0';
    if (max == 0) return 0;
    unsigned long copied = value.size() < max ? value.size() : max;
    std::memcpy(buffer, value.data(), copied);
    if (buffer[copied - 1] != '\0') {
        // When abc and its zero meet max 3, abc is copied first and its last byte then gives way
        // to the zero: the caller gets ab and the return value 3, and result stays 1.
        if (copied == max) --copied;
        buffer[copied++] = '\0';
    }
    return copied;
}

long ProfileFile::GetInt(const char* app, const char* key, long fallback) {
    char text[64];
    GetString(app, key, text, sizeof text, nullptr);
    if (!result) return fallback;
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old ERANGE would otherwise pass for an overflow.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || *end || errno == ERANGE) return fallback;
    return value;
}

// Gives sizes only: with XDG_CONFIG_DIRS unset, /etc/xdg/kaltrix/system.ini has 27 characters, so
// the system length is 28.
ProfileNames ProfileFile::Querry() {
    result = 1;
    return {UserProfilePath().size() + 1, nullptr, SystemProfilePath().size() + 1, nullptr};
}
