// The lock file that minicom, cu, qodem and the other serial programs check
// before they open a device: /var/lock/LCK..<device> holding the owner's
// process number as ten ASCII digits and a newline, mode 0644. It is taken
// beside the flock and the exclusive open of ComPort, which only programs
// that try the device itself would notice. A lock whose process is gone is
// removed; ours goes when the object does (a session's every way out ends
// there; after a kill -9 the next program finds it stale).
#pragma once

#include <string>
#include <sys/types.h>

namespace host {

class UucpLock {
public:
    // The lock file's name for `device`: the path below /dev of the device
    // itself (a link such as /dev/serial/by-id/... is followed), '/' as '_':
    // /dev/ttyUSB0 is LCK..ttyUSB0, /dev/pts/3 LCK..pts_3.
    static std::string FileName(const std::string& device);

    // Takes the lock in `directory`. False with the reason when another live
    // process holds it ("/dev/ttyUSB0 is in use by process 1234 (minicom)")
    // or it cannot be written; a directory that does not exist or that this
    // user may not write to is no error (there is nobody to tell), and then
    // nothing is held.
    bool Take(const std::string& device, std::string& error, const std::string& directory = "/var/lock");
    // Whether a lock file is held (and will be removed).
    bool Held() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

    UucpLock() = default;
    ~UucpLock();
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

private:
    std::string path_;
};

}  // namespace host
