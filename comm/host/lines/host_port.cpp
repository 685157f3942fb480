/*
 * Splits an address at the colon before the port and checks the port, and joins the two parts
 * again for display.
 */
#include "host/lines/host_port.h"

#include <charconv>

namespace host {

bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
    std::size_t colon;
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        host = text.substr(1, close - 1);
        colon = close + 1;
    } else {
        // Without brackets the last colon divides, so ::1:23 gives host ::1 and port 23.
        colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
    }
    port = text.substr(colon + 1);
    // The number must use up the whole port: 23x and an empty port fail, though `host` and `port`
    // are already overwritten.
    unsigned number = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    return !host.empty() && ec == std::errc() && end == port.data() + port.size() && number > 0 &&
           number < 65536;
}

std::string JoinHostPort(const std::string& host, const std::string& port) {
    return host.find(':') == std::string::npos ? host + ":" + port : "[" + host + "]:" + port;
}

}  // namespace host
