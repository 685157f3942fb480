/*
 * Runs one call as a child process and turns the lines it wrote to a report file into a
 * CallOutcome. PlaceCall picks the report path, starts the child, polls it to its end, then reads
 * the report, removes it and records the result in the phonebook; a call that could not start
 * returns before that. ProbeEntry sends a stripped copy of an entry the same way.
 */
#include "host/dialing/entry_call.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "corelib/config_search.h"
#include "host/session/child_process.h"
#include "host/session/options.h"

namespace host {

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole line must match, so a half-written "conn" does not count and is seen at a later poll.
// A report not there yet has no lines.
bool Reports(const std::string& report, const std::string& line) {
    for (const std::string& said : Lines(report))
        if (said == line) return true;
    return false;
}

}  // namespace

std::string OwnExecutable() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so the length comes from n.
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "kaltrix";
}

std::string ScratchFile(const std::string& what) {
    // Several scripts of one process may call at once.
    static std::atomic<unsigned> made{0};
    std::string error;
    // The process id sets processes apart and the counter sets calls within one apart:
    // "call-report.1234.1", then "call-report.1234.2".
    std::string path =
        corelib::UserStateFile(what + "." + std::to_string(getpid()) + "." + std::to_string(++made), error);
    // An earlier process may have had the same id, and its leftover report would be taken for this
    // call's.
    if (!path.empty()) std::remove(path.c_str());
    return path;
}

CallOutcome PlaceCall(const PhonebookEntry& entry, const CallWay& way) {
    CallOutcome outcome;
    const std::string report = ScratchFile("call-report");
    ChildProcess call;
    ChildProcess::Setup setup;
    setup.argv = {OwnExecutable()};
    if (!way.iniFile.empty()) setup.argv.insert(setup.argv.end(), {"--ini", way.iniFile});
    for (std::string& argument : Arguments(entry)) setup.argv.push_back(std::move(argument));
    setup.environment = {"KALTRIX_CALL_REPORT=" + report};
    setup.detached = way.detached;
    // A call that cannot start is not counted.
    if (report.empty()) {
        outcome.result = "cannot make the call's report file in " + corelib::UserStateDirectory();
        return outcome;
    }
    if (int rc = call.Spawn(setup); rc != 0) {
        outcome.result = "cannot start " + setup.argv[0] + ": " + std::strerror(rc);
        return outcome;
    }
    // Each flag lets its callback act once: after a stop request `stop` is not asked again.
    bool told = false, stopped = false;
    while (!call.WaitFor(100)) {
        if (!told && way.connected && Reports(report, "connected")) {
            told = true;
            way.connected();
        }
        if (!stopped && way.stop && way.stop()) {
            stopped = true;
            call.Stop(0);
        }
    }
    for (const std::string& line : Lines(report)) {
        if (line == "connected") outcome.connected = true;
        // The first failure is kept, later ones are ignored.
        if (line.rfind("failed ", 0) == 0 && outcome.result.empty()) outcome.result = line.substr(7);
    }
    std::remove(report.c_str());
    // A call may connect and end between two polls; the callback still hears of it here.
    if (outcome.connected && !told && way.connected) way.connected();
    // A reported failure wins over "stopped" and "ended". A session that connected and then failed
    // with NO CARRIER is recorded as "connected; NO CARRIER".
    if (outcome.result.empty())
        outcome.result = outcome.connected      ? "connected"
                         : stopped              ? "stopped"
                         : call.ExitedCleanly() ? "ended"
                                                : "failed";
    else if (outcome.connected)
        outcome.result = "connected; " + outcome.result;
    std::string error;
    if (!RecordCall(way.phonebook, entry.name, outcome.result, error)) outcome.unrecorded = error;
    return outcome;
}

std::string WhyNoEntry(const Phonebook& book, const std::string& name, const std::string& notFound) {
    // LoadPhonebook starts the problem of a left-out entry with its bracketed name, which is what
    // this looks for.
    for (const std::string& problem : book.problems)
        if (problem.rfind("[" + name + "] ", 0) == 0) return problem;
    // A file refused whole says so in its one problem.
    if (book.entries.empty() && book.problems.size() == 1 && book.problems[0].rfind('[', 0) != 0)
        return book.problems[0];
    return notFound;
}

std::string ProbeEntry(const std::string& name, const CallWay& way) {
    const Phonebook book = LoadPhonebook(way.phonebook);
    std::string error;
    std::optional<PhonebookEntry> entry = FindEntry(book, name, error);
    if (!entry) return "failed " + WhyNoEntry(book, name, error);
    // The changes touch this copy alone; its name is kept, so the call is counted under the real
    // entry.
    entry->terminal = NoTerminal;
    entry->script.clear();
    entry->scriptArguments.clear();
    const CallOutcome outcome = PlaceCall(*entry, way);
    return outcome.connected ? "connected" : "failed " + outcome.result;
}

}  // namespace host
