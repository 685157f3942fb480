// A stand-in terminal program for the host's tests and benchmark. kaltrix starts
// it as its --term; it tells the test where the session's pipes are (and its
// own pid) in $FAKE_TERM_DIR/session, so the test can be the terminal on
// those pipes, and ends when the test writes its exit code to
// $FAKE_TERM_DIR/exit. With FAKE_TERM_EXIT set it ends at once with that code
// ("abort": by SIGABRT); with FAKE_TERM_RAW set it first leaves the user's
// terminal in raw mode, as a crashed text-mode terminal would. It never
// outlives kaltrix, nor a minute.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

int main() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char* dir = std::getenv("FAKE_TERM_DIR");
    const char* pipes = std::getenv("KALTRIX_PIPE_DIR");
    if (!dir || !pipes) return 3;
    termios modes;
    if (std::getenv("FAKE_TERM_RAW") && tcgetattr(0, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(0, TCSANOW, &modes);
    }
    if (const char* code = std::getenv("FAKE_TERM_EXIT")) {
        if (std::string(code) == "abort") std::abort();
        return std::atoi(code);
    }
    std::string session = std::string(dir) + "/session";
    if (FILE* f = std::fopen((session + ".tmp").c_str(), "w")) {
        std::fprintf(f, "%d\n%s\n", getpid(), pipes);
        std::fclose(f);
        std::rename((session + ".tmp").c_str(), session.c_str());
    }
    std::string exitFile = std::string(dir) + "/exit";
    for (int waited = 0; waited < 60000; waited += 10) {
        if (FILE* f = std::fopen(exitFile.c_str(), "r")) {
            int code = 0;
            if (std::fscanf(f, "%d", &code) != 1) code = 0;
            std::fclose(f);
            return code;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 4;
}
