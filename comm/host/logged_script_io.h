// A script run beside a terminal, which owns the user's screen: its SAY,
// trace and error lines go to the session's script log, marked by kind, and
// each to onLine (the terminal shows the latest); PULL gets an empty line,
// there being nobody to ask.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "host/script_io.h"

namespace host {

class LoggedScriptIo : public ScriptIo {
public:
    LoggedScriptIo(const std::string& path, std::function<void(const std::string&)> onLine);
    ~LoggedScriptIo() override;
    LoggedScriptIo(const LoggedScriptIo&) = delete;
    LoggedScriptIo& operator=(const LoggedScriptIo&) = delete;

    void Say(const std::string& line) override;
    void Trace(const std::string& line) override;
    std::optional<std::string> Pull() override { return std::string(); }

private:
    void Put(const char* kind, const std::string& line);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::function<void(const std::string&)> onLine_;
};

}  // namespace host
