// The serial devices of the machine for `kaltrix --list-devices`, as the
// kernel describes them in sysfs: each tty with a device behind it (the
// 8250 placeholders of ports a PC does not have are left out), its
// /dev/serial/by-id names (stable across replugging: the names to give
// --line), its driver and, for a USB adapter, the maker's description.
#pragma once

#include <string>
#include <vector>

namespace host {

struct SerialDevice {
    std::string path;                // /dev/ttyUSB0
    std::vector<std::string> byId;   // /dev/serial/by-id/usb-FTDI_...-port0
    std::string driver;              // ftdi_sio
    std::string description;         // FTDI FT232R USB UART (0403:6001); empty when none is known
};

// `sys` and `dev` are the roots of /sys and /dev (other roots for the tests).
std::vector<SerialDevice> ListSerialDevices(const std::string& sys = "/sys", const std::string& dev = "/dev");
// One line per device, or the line that says there is none.
std::string DescribeSerialDevices(const std::vector<SerialDevice>& devices);

}  // namespace host
