// The private directory that holds one session's pipes (and, unless told
// otherwise, its log): a fresh directory of mode 0700 under
// $XDG_RUNTIME_DIR/kaltrix, else /tmp/kaltrix-$UID, handed to the terminal as
// KALTRIX_PIPE_DIR, so sessions never meet. The base is used only when it is
// a directory of ours (and is closed to others if it was open). One that is a
// file, a link or another user's directory (someone may have made it first,
// in /tmp) is refused, and the session gets a fresh private directory of its
// own beside where the base would be instead: kaltrix-$UID-XXXXXX. Removed,
// with what is in it, when the session ends; its "host" file names the owning
// process, so the next session removes the directories of hosts that died
// without cleaning up.
#pragma once

#include <string>

namespace host {

class SessionDirectory {
public:
    SessionDirectory() = default;
    SessionDirectory(const SessionDirectory&) = delete;
    SessionDirectory& operator=(const SessionDirectory&) = delete;
    ~SessionDirectory() { Remove(); }

    // false with error set when it cannot be made.
    bool Create(std::string& error);
    void Remove();
    const std::string& Path() const { return path_; }
    // Why the usual base was not used; empty when it was.
    const std::string& Refusal() const { return refusal_; }

private:
    bool CreateIn(const std::string& pattern, std::string& error);

    std::string path_;
    std::string refusal_;
};

}  // namespace host
