// The session's script log: the SAY, trace and error lines of every script
// that runs beside a terminal, each marked with its script's name and the
// line's kind. The file is made on its first line, for the user alone, and
// never through a link someone left under its name.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace host {

class ScriptLog {
public:
    explicit ScriptLog(std::string path) : path_(std::move(path)) {}
    ~ScriptLog();
    ScriptLog(const ScriptLog&) = delete;
    ScriptLog& operator=(const ScriptLog&) = delete;

    // From any script's thread.
    void Write(const std::string& script, const char* kind, const std::string& line);

private:
    std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool tried_ = false;
};

}  // namespace host
