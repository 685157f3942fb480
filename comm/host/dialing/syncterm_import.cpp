/*
 * Turns a SyncTERM list into directory entries in two stages. ReadSyncTermList parses the text and
 * maps each section to an entry by its connection type, without touching the directory.
 * ImportSyncTermList then saves those entries one at a time, passing over names already present
 * and entries EntryProblem refuses. Both stages add their reasons to the same `skipped` list,
 * while a failed save ends the import.
 */
#include "host/dialing/syncterm_import.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "corelib/profile_format.h"

namespace host {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A value as the profile reader gives it (with its zero), without blanks round it.
std::string Trimmed(std::string text) {
    // The zero has to go first, since it would otherwise shield the blanks before it from the
    // trimming: " 23 \r" with its zero becomes "23".
    if (!text.empty() && text.back() == '\0') text.pop_back();
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<PhonebookEntry> ReadSyncTermList(const std::string& text, std::vector<std::string>& skipped) {
    corelib::ParseDamage damage;
    corelib::ProfileData data = corelib::ParseProfile(text, damage);
    std::vector<PhonebookEntry> entries;
    for (const corelib::ProfileApp& app : data.apps) {
        auto value = [&](const char* key) {
            // The first key that matches in any case wins; a missing key reads as "", the same as
            // an empty one.
            for (const auto& [name, v] : app.keys)
                if (Lower(name) == Lower(key)) return Trimmed(v);
            return std::string();
        };
        PhonebookEntry entry;
        entry.name = app.name;
        const std::string type = Lower(value("ConnectionType"));
        const std::string address = value("Address"), port = value("Port");
        entry.notes = value("Comment");
        if (type == "telnet" || type == "raw" || type.empty()) {
            entry.line = type == "raw" ? "tcp" : "telnet";
            // A bare IPv6 address needs brackets to keep its colons apart from the port's:
            // "2001:db8::1" without a port becomes "[2001:db8::1]:23". One already in brackets
            // just gets the port added.
            entry.address = address.find(':') != std::string::npos && address.front() != '['
                                ? "[" + address + "]:" + (port.empty() ? "23" : port)
                                : address + ":" + (port.empty() ? "23" : port);
        } else if (type == "serial") {
            entry.line = "serial";
            entry.address = address;
            entry.speed = value("BPSRate");
        } else if (type == "shell") {
            entry.line = "program";
            entry.address = address;
        } else {
            skipped.push_back("[" + app.name + "] " + value("ConnectionType") + " has no kind of line here");
            continue;
        }
        // Tests the list's own value, because entry.address would already be ":23" for a telnet
        // entry without an address.
        if (address.empty()) {
            skipped.push_back("[" + app.name + "] no Address");
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

ImportReport ImportSyncTermList(const std::string& listFile, const std::string& phonebookPath) {
    ImportReport report;
    std::ifstream in(listFile, std::ios::binary);
    if (!in) {
        report.failure = "cannot read " + listFile;
        return report;
    }
    std::stringstream text;
    text << in.rdbuf();
    Phonebook book = LoadPhonebook(phonebookPath);
    for (PhonebookEntry& entry : ReadSyncTermList(text.str(), report.skipped)) {
        const bool there = std::any_of(book.entries.begin(), book.entries.end(),
                                       [&](const PhonebookEntry& e) { return e.name == entry.name; });
        if (there) {
            report.skipped.push_back("[" + entry.name + "] is in the directory already");
            continue;
        }
        if (std::string why = EntryProblem(entry); !why.empty()) {
            report.skipped.push_back("[" + entry.name + "] " + why);
            continue;
        }
        std::string error;
        // Entries saved before a failure stay in the directory and in report.imported, so a report
        // can hold both a failure and imported names.
        if (!SaveEntry(phonebookPath, entry, "", error)) {
            report.failure = error;
            return report;
        }
        report.imported.push_back(entry.name);
    }
    return report;
}

}  // namespace host
