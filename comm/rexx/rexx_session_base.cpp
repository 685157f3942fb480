#include "rexx/rexx_session_base.h"

#include "rexx/interpreter_setup.h"
#include "rexx/rexx_control_base.h"

#include <csignal>

using namespace winlib;

namespace rexx {

namespace {

thread_local RexxSessionBase* current = nullptr;

}  // namespace

long RexxSessionBase::x = 0;
long RexxSessionBase::y = 0;
long RexxSessionBase::cx = 0;
long RexxSessionBase::cy = 0;

RexxSessionBase::RexxSessionBase(const char* file, ScriptThread* thread, RexxControlBase* control,
                                 void* reserved, EventSemaphore* done, void* user)
    : user(user),
      file(file != nullptr ? file : ""),
      reserved(reserved),
      thread(thread),
      halt_event(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT),
      done(done),
      control(control),
      error_title("Error/Trace Output " + this->file),
      output_title("Output " + this->file),
      error_handler(this, &RexxSessionBase::ErrorMessHandler),
      output_handler(this, &RexxSessionBase::OutMessHandler),
      user_in_handler(this, &RexxSessionBase::UserInMessHandler),
      inputAnswered_(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT) {
    error_window = PointerFromParam<ListWin>(
        SendMsg(control->ControlWindow(), UM_RX_MAKE_ERROR_WINDOW, ParamFromPointer(this)));
    output_window = PointerFromParam<ListWin>(
        SendMsg(control->ControlWindow(), UM_RX_MAKE_OUTPUT_WINDOW, ParamFromPointer(this)));
}

RexxSessionBase::~RexxSessionBase() {
    delete thread;
    // Trace lines are news to the user: the trace window stays open after
    // the session, with the control, to be read at leisure.
    if (has_error_output && notify_at_end && error_window != nullptr && error_window->client != nullptr) {
        error_window->client->RemoveHandler(&error_handler);
        error_window->Show();
        control->KeepTraceWindow(std::unique_ptr<ListWin>(error_window));
        error_window = nullptr;
    }
    delete error_window;
    delete output_window;
}

RexxSessionBase* RexxSessionBase::Current() { return current; }

void RexxSessionBase::Begin() {
    current = this;
    std::lock_guard lock(haltLock_);
    scriptThread_ = pthread_self();
    AcceptHaltSignal();
}

void RexxSessionBase::InterpreterEnded() {
    std::lock_guard lock(haltLock_);
    interpreterRunning_ = false;
}

void RexxSessionBase::End() {
    current = nullptr;
    ended = true;
}

void RexxSessionBase::ShutDown() {
    notify_at_end = false;
    Halt();
    WaitDispatching([this] { return Ended(); }, 60);
}

void RexxSessionBase::Push(ListWin* window, const char* line) {
    if (window == nullptr || window->client == nullptr) return;
    SendMsg(window->client->control, LM_INSERTITEM, LIT_END, ParamFromPointer(line != nullptr ? line : ""));
}

void RexxSessionBase::PushToOutWin(const char* line) {
    {
        std::lock_guard lock(promptLock_);
        lastOutput_ = line != nullptr ? line : "";
    }
    Push(output_window, line);
}

void RexxSessionBase::PushToErrorWin(const char* line) {
    has_error_output = true;
    Push(error_window, line);
}

const char* RexxSessionBase::GetUserInput(int& length) {
    input_text.clear();
    HWND output = output_window != nullptr ? output_window->Window() : 0;
    bool was_hidden = output != 0 && !IsWindowVisible(output);
    if (was_hidden) output_window->Show();
    {
        BaseWindow dialog(&user_in_handler, RexxControlBase::ResourceModule(), RXC_INPUT_DIALOG,
                          control->ControlWindow());
        if (dialog.Window() != 0) {
            inputAnswered_.Reset();
            input_dialog = dialog.Window();
            // The question is the line the script wrote last.
            std::string prompt;
            {
                std::lock_guard lock(promptLock_);
                prompt = lastOutput_;
            }
            if (!prompt.empty()) SetWindowText(WindowFromId(dialog.Window(), RXC_INPUT_TEXT), prompt.c_str());
            if (!halted) {
                dialog.Show();
                // The answer is typed here, not where the keyboard was.
                ActivateWindow(dialog.Window());
                SetFocus(WindowFromId(dialog.Window(), RXC_INPUT_FIELD));
                inputAnswered_.Wait();
            }
            input_dialog = 0;
        }
    }
    if (was_hidden) output_window->Hide();
    length = static_cast<int>(input_text.size());
    return input_text.c_str();
}

void RexxSessionBase::ScriptRunning() {
    std::lock_guard lock(haltLock_);
    interpreterRunning_ = true;
    if (halted) SendHaltSignal();
}

void RexxSessionBase::Halt() {
    halted = true;
    HaltInterpreter();
    halt_event.Post();
    inputAnswered_.Post();
}

void RexxSessionBase::HaltInterpreter() {
    std::lock_guard lock(haltLock_);
    if (interpreterRunning_) SendHaltSignal();
}

void RexxSessionBase::SendHaltSignal() {
    if (haltSignalSent_ || ended) return;
    haltSignalSent_ = true;
    pthread_kill(scriptThread_, SIGINT);
}

MRESULT RexxSessionBase::ErrorMessHandler(WinEventHandler&, MessageStruct& m, char& passOn) {
    if (m.msg == WM_CLOSE && m.mp1 == 0)
        PostMsg(control->ControlWindow(), UM_RX_ERROR_CLOSED, ParamFromPointer(this));
    passOn = PassOnNext | PassOnDefault;
    return 0;
}

MRESULT RexxSessionBase::OutMessHandler(WinEventHandler&, MessageStruct& m, char& passOn) {
    if (m.msg == WM_CLOSE && m.mp1 == 0)
        PostMsg(control->ControlWindow(), UM_RX_OUTPUT_CLOSED, ParamFromPointer(this));
    passOn = PassOnNext | PassOnDefault;
    return 0;
}

MRESULT RexxSessionBase::UserInMessHandler(WinEventHandler&, MessageStruct& m, char& passOn) {
    if (m.msg == WM_COMMAND && LowUShort(m.mp1) == RXC_INPUT_HELP) {
        MessageBox(HWND_DESKTOP, m.hwnd, "Type the line the script asks for and press OK.", "Rexx Input", 0,
                   MB_OK | MB_INFORMATION | MB_MOVEABLE);
        return 0;
    }
    // OK answers with what was typed; cancelling or closing gives nothing.
    if (m.msg == WM_COMMAND) {
        if (LowUShort(m.mp1) == RXC_INPUT_OK && !halted)
            input_text = QueryWindowText(WindowFromId(m.hwnd, RXC_INPUT_FIELD));
        ShowWindow(m.hwnd, false);
        inputAnswered_.Post();
        return 0;
    }
    passOn = PassOnNext | PassOnDefault;
    return 0;
}

}  // namespace rexx
