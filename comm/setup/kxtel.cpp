// kxtel: the desktop's telnet entry. Asks for a host and starts a telnet
// session to it through kaltrix, the program beside this one.
#include <climits>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::string ProgramDirectory() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// "host" or "host:port" (an IPv6 address in brackets); telnet's port when none is given.
std::string WithPort(const std::string& host) {
    bool hasPort = host.back() != ']' && host.find(':') != std::string::npos &&
                   (host.front() == '[' || host.find(':') == host.rfind(':'));
    return hasPort ? host : host + ":23";
}

}  // namespace

int main() {
    std::string host;
    std::cout << "Telnet to host (name or name:port): " << std::flush;
    if (!std::getline(std::cin, host)) return 1;
    while (!host.empty() && (host.back() == ' ' || host.back() == '\r')) host.pop_back();
    while (!host.empty() && host.front() == ' ') host.erase(0, 1);
    if (host.empty()) return 0;
    if (host.find_first_of(" \t") != std::string::npos || host.front() == '-') {
        std::fprintf(stderr, "kxtel: not a host name: %s\n", host.c_str());
        return 1;
    }
    std::string kaltrix = ProgramDirectory() + "kaltrix";
    std::string target = WithPort(host);
    char* const args[] = {kaltrix.data(), const_cast<char*>("--tcp"), target.data(),
                          const_cast<char*>("--telnet"), nullptr};
    ::execv(kaltrix.c_str(), args);
    std::perror(("kxtel: cannot start " + kaltrix).c_str());
    return 1;
}
