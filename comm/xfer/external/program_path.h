// The program a module that runs an outside program starts: the "Path" its
// application of the profile keeps, when the user stored one there, else the
// program searched for (program_search.h) beside the module and on PATH. A
// stored path must be absolute and pass the trust rule of settings files
// (corelib::UntrustedSettingsReason): one that others could have chosen or
// changed is refused with its reason, and nothing else runs in its place.
// The module never stores a path of its own finding.
#pragma once

#include <string>

namespace xfer_external {

class ProgramPath {
public:
    ProgramPath(const char* application, const char* program)
        : application_(application), program_(program) {}

    // Reads "Path" and finds what runs.
    void Read(unsigned long profile);
    // Stores the path the user gave ("" goes back to the search: "Path" is removed).
    void Write(unsigned long profile) const;
    // The user's choice, from the path page; the program is found again.
    void Choose(const std::string& stored);

    // What runs: the stored path, else the one found; "" when there is none.
    const std::string& Path() const { return path_; }
    // Why the stored path does not run, one line; "" when it may.
    const std::string& Refusal() const { return refusal_; }

private:
    void Resolve();

    const char* application_;
    const char* program_;
    std::string stored_;
    std::string path_;
    std::string refusal_;
};

}  // namespace xfer_external
