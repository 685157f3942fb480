// The program on the far end of a test session's pseudo-terminal line. It
// puts its terminal in raw mode, so bytes pass unchanged, then:
//   emit N         writes N pattern bytes and ends;
//   echo N         writes "R" (ready), then sends back the N bytes it reads, and ends;
//   hold PIDFILE   writes its pid to PIDFILE and "R", then reads until the line hangs up;
//   winsize        writes "R", reads one byte, writes "ROWS COLUMNS TERM\n" of its terminal, and ends;
//   environment F  writes its environment to F, one entry a line, then "R", and ends;
//   login          prompts "login: " and "password: ", each answered by a line ending in
//                  CR; then "Welcome NAME" and the prompt "$ " for the password "secret",
//                  else "Login incorrect"; then reads until the line hangs up;
//   mirror         writes "R", then sends back what it reads until the line hangs up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

#include "pattern.h"

namespace {

void MakeRaw() {
    termios modes;
    if (tcgetattr(0, &modes) != 0) return;
    cfmakeraw(&modes);
    tcsetattr(0, TCSANOW, &modes);
}

bool WriteAll(const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(1, data, length);
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

int Emit(std::size_t count) {
    constexpr std::size_t chunk = 65536;
    for (std::size_t done = 0; done < count;) {
        std::string block = Pattern(std::min(chunk, count - done), done);
        if (!WriteAll(block.data(), block.size())) return 1;
        done += block.size();
    }
    // The host reads what the terminal side still holds before the hang-up.
    tcdrain(1);
    return 0;
}

int Echo(std::size_t count) {
    if (!WriteAll("R", 1)) return 1;
    char buffer[65536];
    for (std::size_t done = 0; done < count;) {
        ssize_t n = read(0, buffer, std::min(sizeof buffer, count - done));
        if (n <= 0 || !WriteAll(buffer, static_cast<std::size_t>(n))) return 1;
        done += static_cast<std::size_t>(n);
    }
    tcdrain(1);
    return 0;
}

int Hold(const char* pidFile) {
    if (FILE* f = std::fopen(pidFile, "w")) {
        std::fprintf(f, "%d\n", getpid());
        std::fclose(f);
    }
    if (!WriteAll("R", 1)) return 1;
    char c;
    while (read(0, &c, 1) > 0) {}
    return 0;
}

int WindowSize() {
    if (!WriteAll("R", 1)) return 1;
    char c;
    if (read(0, &c, 1) != 1) return 1;
    winsize size{};
    ioctl(0, TIOCGWINSZ, &size);
    const char* term = std::getenv("TERM");
    std::string text =
        std::to_string(size.ws_row) + " " + std::to_string(size.ws_col) + " " + (term ? term : "") + "\n";
    return WriteAll(text.data(), text.size()) && tcdrain(1) == 0 ? 0 : 1;
}

int Environment(const char* file) {
    FILE* f = std::fopen(file, "w");
    if (!f) return 1;
    for (char** entry = environ; *entry; ++entry) std::fprintf(f, "%s\n", *entry);
    std::fclose(f);
    return WriteAll("R", 1) && tcdrain(1) == 0 ? 0 : 1;
}

// A line up to its CR, without it; false when the line hangs up first.
bool ReadAnswer(std::string& answer) {
    answer.clear();
    char c;
    while (read(0, &c, 1) == 1) {
        if (c == '\r') return true;
        answer += c;
    }
    return false;
}

int Login() {
    std::string name, password;
    if (!WriteAll("login: ", 7) || !ReadAnswer(name)) return 1;
    if (!WriteAll("password: ", 10) || !ReadAnswer(password)) return 1;
    std::string reply =
        password == "secret" ? "\r\nWelcome " + name + "\r\n$ " : std::string("\r\nLogin incorrect\r\n");
    if (!WriteAll(reply.data(), reply.size())) return 1;
    char c;
    while (read(0, &c, 1) > 0) {}
    return 0;
}

int Mirror() {
    if (!WriteAll("R", 1)) return 1;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) return 0;
        if (!WriteAll(buffer, static_cast<std::size_t>(n))) return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    MakeRaw();
    std::string mode = argv[1];
    if (mode == "emit" && argc == 3) return Emit(std::strtoull(argv[2], nullptr, 10));
    if (mode == "echo" && argc == 3) return Echo(std::strtoull(argv[2], nullptr, 10));
    if (mode == "hold" && argc == 3) return Hold(argv[2]);
    if (mode == "winsize") return WindowSize();
    if (mode == "environment" && argc == 3) return Environment(argv[2]);
    if (mode == "login") return Login();
    if (mode == "mirror") return Mirror();
    return 2;
}
