// A windowed terminal's dialing directory, served by its session: the list
// (TM_QUERY_PHONEBOOK), an entry added, changed or deleted, an entry called
// (DirectoryCalls), each answered with TM_PHONEBOOK_DONE. The file is the
// one the session's profile names ("DialDirLoc", else the user's settings
// directory), read with the trust rule as every settings file; an entry is
// checked as a typed command line is before it is saved.
#pragma once

#include <string>

#include "host/dialing/directory_calls.h"
#include "shared/phonebook_records.h"

namespace host {

class HostLog;
class MessagePipeServer;

class PhonebookRequests {
public:
    PhonebookRequests(std::string path, std::string iniFile, MessagePipeServer& messages, HostLog& log);

    void SendList();
    void Save(const std::string& oldName, const phonebook_records::EntryRecord& edited);
    void Delete(const std::string& name);
    void Call(const std::string& name);
    // The calls' descriptor for the session's poll (-1 before the first
    // call) and what they have told, passed on to the terminal.
    int CallsDescriptor() const { return calls_.Descriptor(); }
    void ServiceCalls();

private:
    void Done(std::uint32_t request, bool done, const std::string& line);

    std::string path_;
    MessagePipeServer& messages_;
    HostLog& log_;
    DirectoryCalls calls_;
};

}  // namespace host
