#include "host/dialing/call_supervisor.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <termios.h>
#include <unistd.h>

#include "corelib/config_search.h"
#include "corelib/profile.h"
#include "host/dialing/phonebook.h"
#include "host/dialing/syncterm_import.h"
#include "host/session/child_process.h"
#include "host/session/session_profile.h"

namespace host {

namespace {

struct Settings {
    std::string phonebook;
    int rounds = 10;
    int pauseSeconds = 30;
};

Settings ReadSettings() {
    Settings settings;
    std::string error;
    corelib::ProfileLayers layers = FindProfile("", error);
    std::string dialDirLoc;
    if (error.empty()) {
        ProfileFile profile(layers);
        char text[1024];
        profile.GetString("ComServer", "DialDirLoc", text, sizeof text, "");
        dialDirLoc = text;
        settings.rounds = static_cast<int>(std::clamp(profile.GetInt("ComServer", "RedialRounds", 10), 1L, 1000L));
        settings.pauseSeconds = static_cast<int>(std::clamp(profile.GetInt("ComServer", "RedialPause", 30), 0L, 3600L));
    }
    settings.phonebook = PhonebookPath(dialDirLoc);
    return settings;
}

std::string Self() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "kaltrix";
}

// A scratch file of this process's own, in the user's state directory.
std::string ScratchFile(const std::string& what) {
    std::string error;
    std::string path = corelib::UserStateFile(what + "." + std::to_string(getpid()), error);
    if (!path.empty()) std::remove(path.c_str());
    return path;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs kaltrix with these arguments on the user's terminal to its end; the
// directory does not take the user's Ctrl+C meanwhile (the session does).
int RunKaltrix(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    ChildProcess child;
    ChildProcess::Setup setup;
    setup.argv = {Self()};
    setup.argv.insert(setup.argv.end(), arguments.begin(), arguments.end());
    setup.environment = environment;
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &before);
    if (int rc = child.Spawn(setup); rc != 0) {
        sigaction(SIGINT, &before, nullptr);
        std::fprintf(stderr, "kaltrix: cannot start %s: %s\n", setup.argv[0].c_str(), std::strerror(rc));
        return 1;
    }
    while (!child.WaitFor(1000)) {}
    sigaction(SIGINT, &before, nullptr);
    return child.ExitedCleanly() ? 0 : 1;
}

struct CallOutcome {
    bool connected = false;
    std::string result;  // for LastResult
};

CallOutcome Call(const Settings& settings, const PhonebookEntry& entry) {
    const std::string report = ScratchFile("call-report");
    std::printf("Calling %s: %s\n", entry.name.c_str(), ShownAddress(entry).c_str());
    std::fflush(stdout);
    int code = RunKaltrix(Arguments(entry), {"KALTRIX_CALL_REPORT=" + report});
    CallOutcome outcome;
    for (const std::string& line : Lines(report)) {
        if (line == "connected") outcome.connected = true;
        if (line.rfind("failed ", 0) == 0 && outcome.result.empty()) outcome.result = line.substr(7);
    }
    std::remove(report.c_str());
    if (outcome.result.empty()) outcome.result = outcome.connected ? "connected" : code == 0 ? "ended" : "failed";
    else if (outcome.connected) outcome.result = "connected; " + outcome.result;
    std::string error;
    if (!RecordCall(settings.phonebook, entry.name, outcome.result, error))
        std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
    return outcome;
}

// The pause between rounds, counted down; false when a key stopped it.
bool PauseBeforeRound(int round, int rounds, int seconds) {
    termios saved{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    bool stopped = false;
    for (int left = seconds; left > 0 && !stopped; --left) {
        std::printf("\rNo answer. Round %d of %d in %d s - any key stops redialing ", round, rounds, left);
        std::fflush(stdout);
        pollfd key{STDIN_FILENO, POLLIN, 0};
        if (tty && poll(&key, 1, 1000) > 0) {
            char c;
            stopped = read(STDIN_FILENO, &c, 1) >= 0;
        } else if (!tty) {
            sleep(1);
        }
    }
    std::printf("\n");
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return !stopped;
}

// Calls the entries round after round until one connects; the names of
// those left tagged.
std::vector<std::string> CallTagged(const Settings& settings, std::vector<std::string> names, int& exitCode) {
    for (int round = 1; round <= settings.rounds; ++round) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            Phonebook book = LoadPhonebook(settings.phonebook);
            std::string error;
            std::optional<PhonebookEntry> entry = FindEntry(book, names[i], error);
            if (!entry) {
                std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
                continue;
            }
            CallOutcome outcome = Call(settings, *entry);
            if (outcome.connected) {
                exitCode = 0;
                names.erase(names.begin() + static_cast<long>(i));
                return names;
            }
            std::printf("%s: %s\n", entry->name.c_str(), outcome.result.c_str());
        }
        exitCode = 1;
        if (round == settings.rounds || !PauseBeforeRound(round + 1, settings.rounds, settings.pauseSeconds)) break;
    }
    return names;
}

}  // namespace

int RunPhonebook(const Options& options) {
    Settings settings = ReadSettings();
    if (!options.importList.empty()) {
        ImportReport report = ImportSyncTermList(options.importList, settings.phonebook);
        for (const std::string& name : report.imported) std::printf("imported %s\n", name.c_str());
        for (const std::string& why : report.skipped) std::printf("skipped %s\n", why.c_str());
        if (!report.failure.empty()) {
            std::fprintf(stderr, "kaltrix: %s\n", report.failure.c_str());
            return 1;
        }
        std::printf("%zu entr%s imported into %s\n", report.imported.size(), report.imported.size() == 1 ? "y" : "ies",
                    settings.phonebook.c_str());
        return 0;
    }
    std::vector<std::string> tagged;
    for (;;) {
        const std::string choice = ScratchFile("phonebook-choice");
        if (choice.empty()) {
            std::fprintf(stderr, "kaltrix: cannot make the directory's scratch file in %s\n",
                         corelib::UserStateDirectory().c_str());
            return 1;
        }
        {
            std::ofstream out(choice);
            for (const std::string& name : tagged) out << "tagged " << name << "\n";
        }
        if (RunKaltrix({"--phonebook-screen", choice}) != 0) {
            std::remove(choice.c_str());
            return 1;
        }
        std::vector<std::string> calls;
        tagged.clear();
        for (const std::string& line : Lines(choice)) {
            if (line.rfind("call ", 0) == 0) calls.push_back(line.substr(5));
            if (line.rfind("tagged ", 0) == 0) tagged.push_back(line.substr(7));
        }
        std::remove(choice.c_str());
        if (calls.empty()) return 0;
        int code = 0;
        std::vector<std::string> left = CallTagged(settings, calls, code);
        if (calls.size() > 1) tagged = left;
    }
}

std::string ConfiguredPhonebookPath() { return ReadSettings().phonebook; }

int CallEntry(const Options& options) {
    Settings settings = ReadSettings();
    Phonebook book = LoadPhonebook(settings.phonebook);
    for (const std::string& problem : book.problems) std::fprintf(stderr, "kaltrix: %s\n", problem.c_str());
    std::string error;
    std::optional<PhonebookEntry> entry = FindEntry(book, options.entry, error);
    if (!entry) {
        std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
        return 1;
    }
    int code = 1;
    CallTagged(settings, {entry->name}, code);
    return code;
}

}  // namespace host
