// The modem list a dialing test hands kaltrix with --modems: the built-in
// records, written into the run's directory.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "comm_run.h"
#include "setup/modem_list.h"

// The Hayes record answers within `timeout` seconds.
inline std::string ModemList(CommRun& run, std::uint16_t timeout = 5) {
    auto modems = setup::BuiltInModems();
    modems[0].timeoutSeconds = timeout;
    std::string path = run.Directory() + "/modem.lst";
    std::ofstream(path, std::ios::binary) << setup::EncodeModemList(modems);
    return path;
}
