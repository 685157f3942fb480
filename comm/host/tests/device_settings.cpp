/*
 * Returns the kernel's termios2 speeds and flags for a descriptor, or nullopt when TCGETS2 fails.
 */
#include "device_settings.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

std::optional<DeviceSettings> ReadDeviceSettings(int fd) {
    termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
    return DeviceSettings{t.c_ispeed, t.c_ospeed, t.c_cflag, t.c_iflag};
}
