// A pseudo-terminal pair standing in for a serial device, with the far end's
// reads: the test holds the master as the far end and reads the device's
// settings through the slave.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "device_settings.h"

// Reads count bytes from a pty master, or what came within the time.
inline std::string ReadMaster(int master, std::size_t count, int timeoutMs = 5000) {
    std::string back;
    char buffer[512];
    pollfd p{master, POLLIN, 0};
    while (back.size() < count && poll(&p, 1, timeoutMs) > 0) {
        ssize_t n = read(master, buffer, std::min(sizeof buffer, count - back.size()));
        if (n <= 0) break;
        back.append(buffer, static_cast<std::size_t>(n));
    }
    return back;
}

// A pseudo-terminal pair standing in for a serial device: the test holds the
// master as the far end and reads the device's settings through the slave.
struct SerialPty {
    int master = -1, slave = -1;
    std::string device;
    SerialPty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        device = ptsname(master);
        termios modes;
        tcgetattr(master, &modes);
        cfmakeraw(&modes);
        tcsetattr(master, TCSANOW, &modes);
        slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~SerialPty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    std::optional<DeviceSettings> Settings() const { return ReadDeviceSettings(slave); }
};
