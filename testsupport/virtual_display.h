// A virtual X display of a test's own (Debian's Xvfb), for programs whose
// windows a test drives with xdotool and grabs with ImageMagick's import.
// The server is stopped when the object goes.
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& size = "1024x768x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False when Xvfb could not be started; Name() is then empty.
    bool Started() const { return !name_.empty(); }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }
    // "DISPLAY=:N", for a program's environment.
    std::string Environment() const { return "DISPLAY=" + name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace testsupport
