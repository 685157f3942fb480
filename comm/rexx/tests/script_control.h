// A control as a program derives it, for the tests: scripts in a macro
// directory of the test's, an "RxComIO" exit that sends SAY lines to the
// output window (and to the control's transcript), trace lines to the error window and PULL to the input
// dialog, and NAP(milliseconds), a wait that a halt ends (it answers 1 when
// it was halted).
#pragma once

#include "rexx/rexx_control_base.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rexx::testing {

class ScriptControl : public RexxControlBase {
public:
    explicit ScriptControl(std::string directory);
    ~ScriptControl() override;

    const char* MacroDirectory() override { return directory_.c_str(); }
    RexxSessionBase* CreateSession(const char* file, ScriptThread* thread, void* reserved,
                                   EventSemaphore* done, void* image) override;
    void RxThreadStart(RexxSessionBase*) override;
    void RxThreadEnd(RexxSessionBase*) override { ++*ended; }

    // Scripts that have ended; it outlives the control.
    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
    // Every SAY line of every script, in order.
    std::vector<std::string> Said();
    void Say(const std::string& line);

private:
    std::string directory_;
    std::mutex saidMutex_;
    std::vector<std::string> said_;
};

}  // namespace rexx::testing
