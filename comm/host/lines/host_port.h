// A TCP address as the user writes it: HOST:PORT, with an IPv6 address in
// brackets ([::1]:23), read from the command line and written in messages.
#pragma once

#include <string>

namespace host {

// Splits HOST:PORT or [IPv6]:PORT; false unless both parts are there and the
// port is a number from 1 to 65535.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port);

// The address as it is written: brackets around a host that holds a colon.
std::string JoinHostPort(const std::string& host, const std::string& port);

}  // namespace host
