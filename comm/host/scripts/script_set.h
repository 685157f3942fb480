// The scripts a session runs, any number at once (the --script, the
// terminal's macros and the scripts the user starts): each on a thread of
// its own with its own link, so each sees every byte the line brings from
// the moment it started and waits and reads on its own; what all of them
// send goes to the line through the loop. Halting one halts it alone; the
// set's end halts them all together and waits for them.
//
// Everything here but Adopt() runs on the session loop's thread, which
// polls WakeDescriptor() and calls Service() when it is readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/scripts/script_io.h"
#include "host/scripts/script_link.h"
#include "host/scripts/script_runner.h"

namespace host {

class HostLog;

class ScriptSet {
public:
    // What the scripts need of the session.
    struct Hooks {
        // Bytes a script sent, for the line.
        std::function<void(std::string_view)> toLine;
        // A script's latest SAY or error line, for the terminal to show.
        std::function<void(const std::string&)> showLine;
        // A script's PULL waits for the user: ask with this prompt and give
        // the answer to Answer(number, ...); false when nobody can be asked
        // (the script then reads an empty line).
        std::function<bool(std::uint32_t number, const std::string& prompt)> askUser;
        // A script asks for the line's controls (CommBreak and the like).
        std::function<LineReply(const LineRequest&)> lineControl;
        // A script calls an entry of the dialing directory (CommDial), on
        // the script's own thread.
        ScriptLink::EntryCaller callEntry;
        // A script has ended with its return code (0-255).
        std::function<void(int id, int returnCode)> ended;
        // A script has ended with an error: what the interpreter said of it.
        std::function<void(const std::string& script, const std::string& report)> failed;
    };
    // Makes the I/O of a new script, named `name`, on its link.
    using IoMaker = std::function<std::unique_ptr<ScriptIo>(const std::string& name, ScriptLink& link)>;

    ScriptSet(HostLog& log, IoMaker makeIo, Hooks hooks);
    ~ScriptSet();
    ScriptSet(const ScriptSet&) = delete;
    ScriptSet& operator=(const ScriptSet&) = delete;

    // How many scripts may run at once: a terminal that starts them without
    // end does not fill the host with threads.
    static constexpr std::size_t MostAtOnce = 64;
    bool Full() const;

    // Each answers the new script's id (never 0).
    int StartFile(const std::string& path, const std::string& argument);
    // A macro held in memory, named `name` in the log.
    int StartSource(const std::string& name, std::string source);
    // A script that runs on a thread another made (the REXX control's), with
    // I/O of its own: it gets a link of the set, fed from now on, and `halt`
    // halts it. From any thread.
    std::shared_ptr<ScriptLink> Adopt(const std::string& name, std::function<void()> halt);
    void Halt(int id);
    void HaltAll();
    bool Empty() const;

    int WakeDescriptor() const { return wakeFd_; }
    // Passes on what the scripts have for the loop, and removes the ended.
    void Service();
    // Every byte received from the line, for every script that runs.
    void Feed(const char* data, std::size_t length);
    void LineClosed();
    // The user's answer to question `number`; false when no script asks it.
    bool Answer(std::uint32_t number, const std::string& line);
    // Nobody can be asked any more: open questions get an empty line.
    void NobodyToAsk();

private:
    struct Script {
        int id = 0;
        std::string name;
        std::shared_ptr<ScriptLink> link;
        std::unique_ptr<ScriptIo> io;
        // Ours, going first to end the thread; or how to halt an adopted one.
        std::unique_ptr<ScriptRunner> runner;
        std::function<void()> halt;
        std::uint32_t question = 0;  // passed on, not yet answered
    };
    Script& Add(const std::string& name);
    void HaltOne(Script& script);
    // Adopted scripts join the others on the loop's thread.
    void TakeAdopted();
    // False once the script has ended and its entry can go.
    bool ServiceOne(Script& script);

    HostLog& log_;
    IoMaker makeIo_;
    Hooks hooks_;
    int wakeFd_;
    int lastId_ = 0;
    bool nobodyToAsk_ = false;
    bool lineClosed_ = false;
    std::list<Script> scripts_;
    mutable std::mutex adoptedMutex_;  // guards adopted_ and lastId_ (Adopt may come from any thread)
    std::list<Script> adopted_;
};

}  // namespace host
