// socat's pair of pseudo-terminals as a serial cable for the tests: `device`
// is the end kaltrix opens as its --line, `peer` the equipment's end.
// Unplug() kills socat, as pulling a USB adapter ends its device; Plug()
// again makes the same names.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/wait_for.h"

namespace testsupport {

struct SocatCable {
    std::string device, peer;
    std::unique_ptr<Child> socat;

    void Plug(const std::filesystem::path& dir) {
        device = (dir / "ttyCable").string();
        peer = (dir / "ttyPeer").string();
        ChildOptions options;
        options.log = (dir / "socat.log").string();
        socat = std::make_unique<Child>(
            std::vector<std::string>{"socat", "pty,raw,echo=0,link=" + device, "pty,raw,echo=0,link=" + peer}, options);
        WaitFor([&] { return std::filesystem::exists(device) && std::filesystem::exists(peer); });
    }
    void Unplug() {
        socat.reset();
        WaitFor([&] { return !std::filesystem::exists(device); });
    }
};

}  // namespace testsupport
