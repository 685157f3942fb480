// The calls a session's terminal starts from its dialing directory
// (TM_CALL_PHONEBOOK_ENTRY). Each is `kaltrix --phonebook-call NAME`, this
// very program again in a session of its own, which places the call in a
// window of its own, counts it in the directory when it ends and tells on a
// pipe this side reads when it has connected or how it failed. A call goes on
// when the session that started it ends.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "host/session/child_process.h"

namespace host {

class DirectoryCalls {
public:
    // `iniFile`: the session's --ini, passed on, or empty.
    explicit DirectoryCalls(std::string iniFile);
    // The calls still running are left to go on.
    ~DirectoryCalls();
    DirectoryCalls(const DirectoryCalls&) = delete;
    DirectoryCalls& operator=(const DirectoryCalls&) = delete;

    // "" once the call has started, else why it could not.
    std::string Start(const std::string& name);
    // Readable when a call has news; -1 before the first call.
    int Descriptor() const { return read_; }

    struct News {
        std::string name;
        bool connected = false;
        std::string text;  // "connected", or "failed <why>"
    };
    // What the calls told since the last time; reaps those that ended.
    std::vector<News> Read();

private:
    std::string iniFile_;
    int read_ = -1, write_ = -1;
    std::string pending_;  // the start of a record not yet whole
    std::list<ChildProcess> running_;
};

}  // namespace host
