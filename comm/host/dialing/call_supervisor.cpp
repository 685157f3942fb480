/*
 * Calls phonebook entries, either picked on a screen, named on the command line or asked for by
 * another session. The interactive loop alternates between two kinds of child process: it writes
 * the tagged names to a scratch file, the screen leaves "call " and "tagged " lines in that file,
 * and CallTagged works through the calls before the next screen starts. An attempt loads the
 * phonebook from disk again, because finished calls and the screen can both change it.
 * CallBesideSession makes a single attempt away from the terminal and reports on standard output
 * instead.
 */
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
#include "host/dialing/entry_call.h"
#include "host/dialing/phonebook.h"
#include "host/dialing/syncterm_import.h"
#include "host/session/child_process.h"
#include "host/session/session_profile.h"
#include "host/session/terminal_table.h"

namespace host {

namespace {

// These defaults stand when FindProfile reports an error. ReadSettings repeats 10 and 30 as the
// fallbacks for missing keys, so a change belongs in both places.
struct Settings {
    std::string phonebook;
    std::string iniFile;
    int rounds = 10;
    int pauseSeconds = 30;
};

// An error from FindProfile is not passed on: dialDirLoc then stays empty, which PhonebookPath
// takes as the user's settings directory.
Settings ReadSettings(const std::string& iniFile) {
    Settings settings;
    settings.iniFile = iniFile;
    std::string error;
    corelib::ProfileLayers layers = FindProfile(iniFile, error);
    std::string dialDirLoc;
    if (error.empty()) {
        ProfileFile profile(layers);
        char text[1024];
        profile.GetString("ComServer", "DialDirLoc", text, sizeof text, "");
        dialDirLoc = text;
        // The bounds are long because std::clamp wants one type for its three arguments. At least
        // one round is kept, so 0 becomes 1, and 5000 becomes 1000.
        settings.rounds = static_cast<int>(std::clamp(profile.GetInt("ComServer", "RedialRounds", 10), 1L, 1000L));
        // Here 0 is allowed: the countdown then takes no step and the next round follows at once.
        settings.pauseSeconds = static_cast<int>(std::clamp(profile.GetInt("ComServer", "RedialPause", 30), 0L, 3600L));
    }
    settings.phonebook = PhonebookPath(dialDirLoc);
    return settings;
}

// A file that cannot be opened gives no lines, which RunPhonebook takes as nothing to call.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The directory does not take the user's Ctrl+C while a screen or a call
// runs on the user's terminal: the screen or the session does.
class InterruptsIgnored {
public:
    // The former disposition is kept in before_, and the destructor puts it back on early returns
    // too.
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &before_);
    }
    ~InterruptsIgnored() { sigaction(SIGINT, &before_, nullptr); }

private:
    struct sigaction before_ {};
};

// Runs kaltrix with these arguments on the user's terminal to its end.
int RunKaltrix(const std::vector<std::string>& arguments) {
    ChildProcess child;
    ChildProcess::Setup setup;
    setup.argv = {OwnExecutable()};
    setup.argv.insert(setup.argv.end(), arguments.begin(), arguments.end());
    // Set before the spawn, so that no Ctrl+C can end this process between the child's start and
    // the wait for it.
    InterruptsIgnored interrupts;
    if (int rc = child.Spawn(setup); rc != 0) {
        std::fprintf(stderr, "kaltrix: cannot start %s: %s\n", setup.argv[0].c_str(), std::strerror(rc));
        return 1;
    }
    while (!child.WaitFor(1000)) {}
    return child.ExitedCleanly() ? 0 : 1;
}

CallOutcome Call(const Settings& settings, const PhonebookEntry& entry) {
    std::printf("Calling %s: %s\n", entry.name.c_str(), ShownAddress(entry).c_str());
    // Flushed before the child starts, so that this line stands ahead of the child's own output.
    std::fflush(stdout);
    InterruptsIgnored interrupts;
    // Not detached, so the call has the user's terminal. Without callbacks the outcome is known
    // here when the session is over, not when it connects.
    CallOutcome outcome = PlaceCall(entry, {settings.phonebook, settings.iniFile, false, {}, {}});
    if (!outcome.unrecorded.empty()) std::fprintf(stderr, "kaltrix: %s\n", outcome.unrecorded.c_str());
    return outcome;
}

// The pause between rounds, counted down; false when a key stopped it.
bool PauseBeforeRound(int round, int rounds, int seconds) {
    termios saved{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios raw = saved;
        // Without ICANON a key is readable before Enter is pressed, and without ECHO it does not
        // spoil the countdown line.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    bool stopped = false;
    for (int left = seconds; left > 0 && !stopped; --left) {
        std::printf("\rNo answer. Round %d of %d in %d s - any key stops redialing ", round, rounds, left);
        std::fflush(stdout);
        pollfd key{STDIN_FILENO, POLLIN, 0};
        // poll serves as the clock as well: each time-out of 1000 ms takes one second off, so a
        // pause of 30 makes 30 polls.
        if (tty && poll(&key, 1, 1000) > 0) {
            char c;
            // A read of 0 bytes stops redialing too. At end of input poll returns at once, and
            // going on would race through the countdown.
            stopped = read(STDIN_FILENO, &c, 1) >= 0;
        } else if (!tty) {
            sleep(1);
        }
    }
    std::printf("\n");
    // The next call's session takes over this terminal, so line mode and echo must be back before
    // returning.
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return !stopped;
}

// Calls the entries round after round until one connects; the names of
// those left tagged.
std::vector<std::string> CallTagged(const Settings& settings, std::vector<std::string> names, int& exitCode) {
    for (int round = 1; round <= settings.rounds; ++round) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Loaded anew so that changes made to the file since the last attempt, such as a
            // corrected address, take effect while redialing.
            Phonebook book = LoadPhonebook(settings.phonebook);
            std::string error;
            std::optional<PhonebookEntry> entry = FindEntry(book, names[i], error);
            if (!entry) {
                std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
                // A name that is missing or ambiguous loses its turn but stays in the list, so the
                // next round looks it up again.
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
        // The last round ends without a countdown, since nothing would follow it.
        if (round == settings.rounds || !PauseBeforeRound(round + 1, settings.rounds, settings.pauseSeconds)) break;
    }
    return names;
}

}  // namespace

int RunPhonebook(const Options& options) {
    Settings settings = ReadSettings(options.iniFile);
    if (!options.importList.empty()) {
        ImportReport report = ImportSyncTermList(options.importList, settings.phonebook);
        // Printed before the failure is looked at, so that the user learns what was taken over
        // even when the import then failed.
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
            // The block around this stream closes it, which puts the tags into the file before the
            // screen opens it.
            std::ofstream out(choice);
            for (const std::string& name : tagged) out << "tagged " << name << "\n";
        }
        std::vector<std::string> screen = {"--phonebook-screen", choice};
        if (!options.iniFile.empty()) screen.insert(screen.begin(), {"--ini", options.iniFile});
        // A screen that ends badly ends the loop too, since starting it again could repeat the
        // same failure without end.
        if (RunKaltrix(screen) != 0) {
            std::remove(choice.c_str());
            return 1;
        }
        std::vector<std::string> calls;
        // The screen's file replaces the old tags, as the user may have changed them there.
        tagged.clear();
        for (const std::string& line : Lines(choice)) {
            // The rest of the line is the name, spaces included: "call North Port" gives "North
            // Port".
            if (line.rfind("call ", 0) == 0) calls.push_back(line.substr(5));
            if (line.rfind("tagged ", 0) == 0) tagged.push_back(line.substr(7));
        }
        std::remove(choice.c_str());
        // No call line means the user left the screen without choosing a call, which is the loop's
        // normal end.
        if (calls.empty()) return 0;
        int code = 0;
        std::vector<std::string> left = CallTagged(settings, calls, code);
        // After a single call the tags stay as the screen wrote them. After several, the ones that
        // did not connect take their place, ready for the next screen.
        if (calls.size() > 1) tagged = left;
    }
}

std::string ConfiguredPhonebookPath(const std::string& iniFile) { return ReadSettings(iniFile).phonebook; }

int CallEntry(const Options& options) {
    Settings settings = ReadSettings(options.iniFile);
    Phonebook book = LoadPhonebook(settings.phonebook);
    for (const std::string& problem : book.problems) std::fprintf(stderr, "kaltrix: %s\n", problem.c_str());
    std::string error;
    // Looked up before CallTagged, so that a mistyped name fails at once instead of being tried
    // round after round.
    std::optional<PhonebookEntry> entry = FindEntry(book, options.entry, error);
    if (!entry) {
        std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
        return 1;
    }
    int code = 1;
    // The entry's full name is handed on, not what the user typed: CallTagged looks it up again,
    // and an abbreviation might by then fit several entries.
    CallTagged(settings, {entry->name}, code);
    return code;
}

int CallBesideSession(const Options& options) {
    // The session that reads what we tell may end before the call does.
    signal(SIGPIPE, SIG_IGN);
    const std::string& name = options.phonebookCall;
    // A zero byte parts name and text because a name may hold spaces. The record goes out in one
    // write: calls share the pipe, and a pipe does not mix writes of up to PIPE_BUF bytes with
    // others. The name is the one received, so the reader recognises its request even if it was
    // abbreviated.
    auto tell = [&name](const std::string& text) {
        std::string record = name;
        record.push_back('\0');
        record += text + "\n";
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, record.data(), record.size());
    };
    Settings settings = ReadSettings(options.iniFile);
    Phonebook book = LoadPhonebook(settings.phonebook);
    std::string error;
    std::optional<PhonebookEntry> entry = FindEntry(book, name, error);
    if (!entry) {
        tell("failed " + WhyNoEntry(book, name, error));
        return 1;
    }
    // This changes the copy returned by FindEntry; the entry in the file keeps its terminal.
    entry->terminal = WindowedCounterpart(entry->terminal);
    CallOutcome outcome =
        PlaceCall(*entry, {settings.phonebook, settings.iniFile, true, {}, [&tell] { tell("connected"); }});
    // PlaceCall has already told of a connection through the callback, so just the failure is left
    // to tell.
    if (!outcome.connected) tell("failed " + outcome.result);
    return outcome.connected ? 0 : 1;
}

}  // namespace host
