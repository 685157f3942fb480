/*
 * Keeps the running scripts in two lists: scripts_, which the loop's thread uses without a lock,
 * and adopted_, where other threads leave theirs under adoptedMutex_ until the loop moves them
 * over. All links share one eventfd. When it is readable, Service() empties it, takes in the
 * adopted, and carries each script's lines, bytes, questions and requests to the hooks. A script
 * whose return code is set is reported and erased, which also joins its thread if the set started
 * it.
 */
#include "host/scripts/script_set.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "host/session/host_log.h"

namespace host {

ScriptSet::ScriptSet(HostLog& log, IoMaker makeIo, Hooks hooks)
    : log_(log),
      makeIo_(std::move(makeIo)),
      hooks_(std::move(hooks)),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ScriptSet::~ScriptSet() {
    // Every script is told at once, so they end together.
    HaltAll();
    // Destroying the runners joins their threads, so these have stopped writing to the wake
    // descriptor before it is closed.
    scripts_.clear();
    if (wakeFd_ >= 0) close(wakeFd_);
}

// Builds the link first, since the I/O and the runner both hold references to it. The thread is
// not started here but by the caller; the returned reference stays valid because a list does not
// move its entries.
ScriptSet::Script& ScriptSet::Add(const std::string& name) {
    Script& script = scripts_.emplace_back();
    {
        std::lock_guard lock(adoptedMutex_);
        script.id = ++lastId_;
    }
    script.name = name;
    script.link = std::make_shared<ScriptLink>(wakeFd_, hooks_.callEntry);
    // LineClosed() reached only the scripts of its time, so a later one is told here.
    if (lineClosed_) script.link->LineClosed();
    script.io = makeIo_(name, *script.link);
    script.runner = std::make_unique<ScriptRunner>(*script.link, *script.io);
    log_.Write("script " + name + " started");
    return script;
}

int ScriptSet::StartFile(const std::string& path, const std::string& argument) {
    Script& script = Add(path);
    script.runner->Start(path, argument);
    return script.id;
}

int ScriptSet::StartSource(const std::string& name, std::string source) {
    Script& script = Add(name);
    script.runner->StartSource(name, std::move(source));
    return script.id;
}

std::shared_ptr<ScriptLink> ScriptSet::Adopt(const std::string& name, std::function<void()> halt) {
    std::shared_ptr<ScriptLink> link = std::make_shared<ScriptLink>(wakeFd_, hooks_.callEntry);
    {
        std::lock_guard lock(adoptedMutex_);
        Script& script = adopted_.emplace_back();
        script.id = ++lastId_;
        script.name = name;
        script.link = link;
        script.halt = std::move(halt);
    }
    // Wakes the loop so that it takes the entry over and logs the start on its own thread.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    return link;
}

bool ScriptSet::Full() const {
    std::lock_guard lock(adoptedMutex_);
    // Adopted scripts still waiting for the loop count too: 63 running and one waiting make 64,
    // which is full. The start functions and Adopt() do not test this themselves.
    return scripts_.size() + adopted_.size() >= MostAtOnce;
}

bool ScriptSet::Empty() const {
    std::lock_guard lock(adoptedMutex_);
    return scripts_.empty() && adopted_.empty();
}

void ScriptSet::TakeAdopted() {
    std::list<Script> adopted;
    {
        std::lock_guard lock(adoptedMutex_);
        // The swap keeps the lock short; the links and the log are dealt with after it is
        // released.
        adopted.swap(adopted_);
    }
    for (Script& script : adopted) {
        if (lineClosed_) script.link->LineClosed();
        log_.Write("script " + script.name + " started");
    }
    scripts_.splice(scripts_.end(), adopted);
}

void ScriptSet::HaltOne(Script& script) {
    // An adopted script has no runner, only the halt function given to Adopt().
    if (script.runner)
        script.runner->Halt();
    else
        script.halt();
}

void ScriptSet::Halt(int id) {
    for (Script& script : scripts_)
        if (script.id == id) HaltOne(script);
}

void ScriptSet::HaltAll() {
    TakeAdopted();
    for (Script& script : scripts_) HaltOne(script);
}

void ScriptSet::Service() {
    std::uint64_t count;
    // Read before the links are emptied: a wake that comes during the work makes the descriptor
    // readable again, whereas reading last could swallow it with its work undone.
    [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
    TakeAdopted();
    for (auto it = scripts_.begin(); it != scripts_.end();) {
        if (ServiceOne(*it))
            ++it;
        else
            it = scripts_.erase(it);
    }
}

bool ScriptSet::ServiceOne(Script& script) {
    ScriptLink& link = *script.link;
    // The interpreter has had the signal: the waits end here.
    if (link.TakeInterrupt()) link.Halt();
    if (std::optional<std::string> line = link.TakeShownLine(); line && hooks_.showLine)
        hooks_.showLine(*line);
    if (std::string outgoing = link.TakeOutgoing(); !outgoing.empty() && hooks_.toLine)
        hooks_.toLine(outgoing);
    if (std::optional<ScriptLink::Question> question = link.TakeQuestion()) {
        script.question = question->number;
        // A question nobody will answer gets its empty line at once; otherwise the script's thread
        // would stay in AskUser().
        if (nobodyToAsk_ || !hooks_.askUser || !hooks_.askUser(question->number, question->prompt))
            link.Answer(question->number, std::string());
    }
    // Without a hook a default reply still goes back, since AskLine() is waiting for one.
    if (std::optional<LineRequest> request = link.TakeLineRequest())
        link.AnswerLine(hooks_.lineControl ? hooks_.lineControl(*request) : LineReply{});
    std::optional<int> code = link.ReturnCode();
    if (!code) return true;
    log_.Write("script " + script.name + " ended with return code " + std::to_string(*code));
    // The runner calls Failed() before Ended(), so once the return code is seen the report is
    // already there.
    if (std::optional<std::string> failure = link.TakeFailure(); failure && hooks_.failed)
        hooks_.failed(script.name, *failure);
    if (hooks_.ended) hooks_.ended(script.id, *code);
    return false;
}

void ScriptSet::Feed(const char* data, std::size_t length) {
    for (Script& script : scripts_) script.link->Received().AddChars(data, length);
    // Adopted scripts not yet taken over are fed here as well, so they miss no bytes between
    // Adopt() and the next Service().
    std::lock_guard lock(adoptedMutex_);
    for (Script& script : adopted_) script.link->Received().AddChars(data, length);
}

void ScriptSet::LineClosed() {
    lineClosed_ = true;
    for (Script& script : scripts_) script.link->LineClosed();
}

bool ScriptSet::Answer(std::uint32_t number, const std::string& line) {
    // Question numbers are unique in the process, so at most one link accepts the answer.
    for (Script& script : scripts_)
        if (script.link->Answer(number, line)) return true;
    return false;
}

void ScriptSet::NobodyToAsk() {
    nobodyToAsk_ = true;
    // A link turns down 0 and numbers already answered, so scripts without an open question are
    // unaffected. A question not yet taken from its link is met by the flag in ServiceOne().
    for (Script& script : scripts_) script.link->Answer(script.question, std::string());
}

}  // namespace host
