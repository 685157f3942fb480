// Reads a serial device's settings the way the kernel holds them (termios2,
// so any bit rate reads back exactly). Kept apart because the kernel's
// termios header cannot share a file with the C library's.
#pragma once

#include <optional>

struct DeviceSettings {
    unsigned inputSpeed, outputSpeed;
    unsigned cflag, iflag;  // the same bits as the C library's c_cflag and c_iflag
};

std::optional<DeviceSettings> ReadDeviceSettings(int fd);
