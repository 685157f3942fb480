/*
 * Finds serial devices by walking the tty class in sysfs, then matches the by-id links under /dev
 * to them. ListSerialDevices gathers and sorts the entries, and DescribeSerialDevices turns them
 * into text. Missing files and directories are not errors: they leave a field empty or the list
 * shorter.
 */
#include "host/lines/serial_devices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace host {

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be read gives an empty string, which the callers take as "not
// known".
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The USB device a tty belongs to: the first directory up from the tty's
// device that names a product.
std::string UsbDescription(const fs::path& device) {
    std::error_code error;
    // The sysfs entry is a symbolic link, so it is resolved first; the parents of the link itself
    // would not lead to the USB device. The walk ends at the root, which has no relative part.
    for (fs::path dir = fs::canonical(device, error); !error && dir.has_relative_path(); dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", error)) continue;
        std::string maker = FirstLine(dir / "manufacturer"), product = FirstLine(dir / "product");
        // With both names the text is "maker product", with one it is that name, and with none
        // only the ids in parentheses are returned.
        std::string text = maker.empty() ? product : product.empty() ? maker : maker + " " + product;
        std::string ids = FirstLine(dir / "idVendor") + ":" + FirstLine(dir / "idProduct");
        return text.empty() ? "(" + ids + ")" : text + " (" + ids + ")";
    }
    return "";
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const std::string& sys, const std::string& dev) {
    std::vector<SerialDevice> devices;
    std::error_code error;
    const fs::path ttys = fs::path(sys) / "class/tty";
    // If the directory cannot be opened, the error code overload yields an end iterator and the
    // loop does not run.
    for (const fs::directory_entry& entry : fs::directory_iterator(ttys, error)) {
        const fs::path tty = entry.path();
        std::error_code missing;
        if (!fs::exists(tty / "device", missing)) continue;  // consoles and virtual terminals
        SerialDevice device;
        device.path = (fs::path(dev) / tty.filename()).string();
        // Without a driver link the path is empty, and so is the driver's name.
        device.driver = fs::read_symlink(tty / "device/driver", missing).filename().string();
        // An 8250 port whose UART type is 0 (unknown) is no port at all.
        if (device.driver == "serial8250" && FirstLine(tty / "type") == "0") continue;
        device.description = UsbDescription(tty / "device");
        devices.push_back(std::move(device));
    }
    const fs::path byId = fs::path(dev) / "serial/by-id";
    for (const fs::directory_entry& link : fs::directory_iterator(byId, error)) {
        std::error_code broken;
        // A relative target such as ../../ttyUSB0 counts from the link's own directory, so it is
        // joined to that before the dots are resolved.
        const fs::path target = fs::weakly_canonical(link.path().parent_path() / fs::read_symlink(link.path(), broken), broken);
        for (SerialDevice& device : devices)
            if (!broken && target.filename() == fs::path(device.path).filename()) device.byId.push_back(link.path().string());
    }
    // Directory order is unspecified, so sorting keeps the output stable. It compares text:
    // ttyUSB10 comes before ttyUSB2.
    std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
    for (SerialDevice& device : devices) std::sort(device.byId.begin(), device.byId.end());
    return devices;
}

std::string DescribeSerialDevices(const std::vector<SerialDevice>& devices) {
    if (devices.empty()) return "no serial devices found\n";
    std::string text;
    for (const SerialDevice& device : devices) {
        text += device.path;
        if (!device.driver.empty()) text += "  driver " + device.driver;
        if (!device.description.empty()) text += "  " + device.description;
        text += "\n";
        for (const std::string& name : device.byId) text += "    " + name + "\n";
    }
    return text;
}

}  // namespace host
