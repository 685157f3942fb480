// The private directory that holds one session's pipes (and, unless told
// otherwise, its log): a fresh directory of mode 0700 under
// $XDG_RUNTIME_DIR/kaltrix, else /tmp/kaltrix-$UID, handed to the terminal as
// KALTRIX_PIPE_DIR, so sessions never meet. The base is used only when it is
// ours (and is closed to others if it was open). Removed, with what is in it,
// when the session ends; its "host" file names the owning process, so the
// next session removes the directories of hosts that died without cleaning up.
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

private:
    std::string path_;
};

}  // namespace host
