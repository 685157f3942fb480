/*
 * Turns a terminal's name into a program that can be run, trying a path, the profile's table, the
 * built-in terminals and PATH. In FindTerminalProgram the first source that knows the name settles
 * it: a table entry that cannot be run is an error, not a reason to look further. The helpers
 * report "not found" by an empty string or an empty optional, and FindTerminalProgram puts the
 * reason into words.
 */
#include "host/session/terminal_program.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "corelib/trusted_file.h"
#include "host/session/terminal_table.h"

namespace host {

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    // readlink writes no final zero, so the length it returns bounds the text.
    std::string text(path, static_cast<std::size_t>(n));
    return text.substr(0, text.rfind('/'));
}

namespace {

bool Runnable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH gets a default of two directories; one that is set but empty holds a single
    // empty entry.
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The <= lets a final ':' count: "/bin:" gives "/bin" and then an empty entry, which stands
    // for the current directory as PATH rules have it.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (Runnable(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// The table names programs as the installer wrote them; a name with the old
// ".exe" ending stands for the program without it.
std::string TableProgram(const std::string& program) {
    // The name as written is tried first, so a file that really ends in ".exe" is taken before the
    // one without it.
    if (Runnable(program)) return program;
    const std::string exe = ".exe";
    // The size test keeps the subtraction from wrapping and leaves at least one character:
    // "pmvtterm.exe" gives "pmvtterm", while ".exe" alone gives nothing.
    if (program.size() > exe.size() && program.compare(program.size() - exe.size(), exe.size(), exe) == 0) {
        std::string bare = program.substr(0, program.size() - exe.size());
        if (Runnable(bare)) return bare;
    }
    return {};
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A program found outside the tables is of the kind its file name has among
// the built-in terminals.
TerminalEntry Untabled(const std::string& name, const std::string& path) {
    // Kind starts as text mode, and rows and columns stay 0, as no table gives a size for this
    // program.
    TerminalEntry entry{name, path};
    for (const TerminalEntry& builtIn : BuiltInTerminals())
        if (builtIn.program == BaseName(path)) entry.kind = builtIn.kind;
    return entry;
}

// The display name has to match exactly, case included; of two entries with the same name the
// first wins.
std::optional<TerminalEntry> Named(const std::vector<TerminalEntry>& table, const std::string& name) {
    for (const TerminalEntry& entry : table)
        if (entry.displayName == name) return entry;
    return std::nullopt;
}

}  // namespace

std::optional<TerminalEntry> FindTerminalProgram(const std::string& name,
                                                 const corelib::ProfileLayers& profile, std::string& error) {
    if (name.find('/') != std::string::npos) {
        if (Runnable(name)) return Untabled(name, name);
        error = "terminal program " + name + " cannot be run";
        return std::nullopt;
    }
    std::optional<TerminalEntry> entry = Named(ReadTerminalTable(profile), name);
    if (entry) {
        std::string program = TableProgram(entry->program);
        if (program.empty()) {
            error = "terminal \"" + name + "\" of comm.ini: cannot run " + entry->program;
            return std::nullopt;
        }
        // The table names what the session runs: a program others may
        // replace is refused as a profile they may write is.
        if (std::string refusal = corelib::UntrustedFileReason(program); !refusal.empty()) {
            error = refusal;
            return std::nullopt;
        }
        entry->program = program;
        return entry;
    }
    std::optional<TerminalEntry> builtIn = Named(BuiltInTerminals(), name);
    // "VIO ANSI" is looked for as viobbsterm. The word "viobbsterm" is no display name, so it is
    // looked for as it stands and gets its kind from Untabled.
    std::string program = builtIn ? builtIn->program : name;
    std::string beside = ExecutableDirectory() + "/" + program;
    // A program beside kaltrix comes before one of the same name on PATH.
    std::string found = Runnable(beside) ? beside : OnPath(program);
    if (found.empty()) {
        error = builtIn
                    ? "terminal \"" + name + "\": program " + program + " not found beside kaltrix or on PATH"
                    : "terminal program " + name + " not found beside kaltrix, on PATH or in comm.ini";
        return std::nullopt;
    }
    if (!builtIn) return Untabled(name, found);
    builtIn->program = found;
    return builtIn;
}

bool IsTextModeTerminalOfTheSuite(const std::string& program) {
    const std::string name = program.substr(program.rfind('/') + 1);
    return name == "viovtterm" || name == "viobbsterm";
}

std::string DefaultTerminal(bool displayPresent, bool standardInputIsTerminal) {
    return displayPresent && !standardInputIsTerminal ? "pmvtterm" : "viovtterm";
}

}  // namespace host
