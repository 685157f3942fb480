/*
 * Runs REXX scripts on threads of their own and shows them as rows of a container window, with a
 * menu to halt them and to see their output. A start builds a ScriptThread and a session, adds the
 * row and then starts the thread, whose RunScript calls the interpreter and posts
 * UM_RX_SCRIPT_ENDED. The session list, the rows and the deletion of sessions belong to the GUI
 * thread; other threads reach them through messages that MessageHandler answers. A shutdown takes
 * the sessions one at a time and puts off deleting the one it is still working on.
 */
#include "rexx/rexx_control_base.h"

#include <QFileDialog>

#include "rexx/interpreter_setup.h"
#include "corelib/resource.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#define INCL_RXSYSEXIT
#include <rexxsaa.h>

using namespace winlib;

namespace rexx {

namespace {

// A directory as a drop names it: ending in '/'.
std::string AsFolder(std::string directory) {
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

// A time-out of zero makes this a poll, so a dispatching loop can test the semaphore without
// blocking.
bool Signalled(EventSemaphore& semaphore) { return corelib::WaitEventSem(semaphore.handle, 0) == 0; }

}  // namespace

void ScriptThread::Run() { control.RunScript(*this); }

RexxControlBase::RexxControlBase(BaseWindow* parent, const char* title, unsigned long, unsigned long frame_id,
                                 long x, long y, long cx, long cy, long icon_id, const char* environment)
    : parent(parent),
      handler(this, &RexxControlBase::MessageHandler),
      environment(environment != nullptr ? environment : "") {
    // Comes first, so that the option is in the environment before this control can start a
    // script.
    RefuseCommandsAsFunctions();
    unsigned long module = ResourceModule();
    running_icon = LoadPointer(module, RXC_RUNNING_ICON);
    second_icon = LoadPointer(module, RXC_SECOND_ICON);
    // The place and size are kept on the session class, not on one session: MakeSessionWindow
    // opens output and error windows with them.
    RexxSessionBase::x = x;
    RexxSessionBase::y = y;
    RexxSessionBase::cx = cx;
    RexxSessionBase::cy = cy;
    sessions.reserve(10);
    window = new ContWin(frame_id, RXC_CONTAINER, parent, &handler, title, x, y, cx, cy, icon_id,
                         FCF_HIDEBUTTON, 0);
    popup_menu = LoadMenu(ControlWindow(), module, RXC_POPUP_MENU);
    SetConditionalCascade(popup_menu, RXC_DISPLAY_WINDOW, RXC_SHOW_STDOUT);
    InitColumns();
}

RexxControlBase::~RexxControlBase() {
    // Sessions are taken off through messages to the control's window, so this has to finish while
    // that window still exists.
    HaltAll();
    kept_traces.clear();
    delete window;
    DestroyPointer(running_icon);
    DestroyPointer(second_icon);
}

void RexxControlBase::HaltAll() {
    EventSemaphore done(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
    // ShutDown sends messages that this thread has to answer, so it runs on a thread of its own
    // while this one goes on dispatching. Calling join at once would leave each waiting for the
    // other.
    std::thread shutdown([&] { ShutDown(&done); });
    WaitDispatching([&] { return Signalled(done); }, 60);
    shutdown.join();
}

void RexxControlBase::ShutDown(EventSemaphore* done) {
    HWND control = ControlWindow();
    // The GUI thread hands out the front session, and null ends the loop. A session stays in front
    // until its end message has been handled, so the same one can come back on the next turn; the
    // short sleep below keeps that from becoming a busy loop.
    while (auto* session = PointerFromParam<RexxSessionBase>(SendMsg(control, UM_RX_NEXT_TO_SHUT_DOWN))) {
        bool had_ended = session->Ended();
        session->ShutDown();
        SendMsg(control, UM_RX_SHUT_DOWN_RETURNED, ParamFromPointer(session));
        // Its end message is still on the way.
        if (had_ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done != nullptr) done->Post();
}

RexxSessionBase* RexxControlBase::BeginShutDown() {
    // Marking the session keeps ScriptEnded from deleting it while the shutdown thread is inside
    // its ShutDown. The flag is cleared with it, so that an earlier session's end is not taken for
    // this one's.
    shuttingDown_ = sessions.empty() ? nullptr : sessions.front();
    endedWhileShuttingDown_ = false;
    return shuttingDown_;
}

void RexxControlBase::EndShutDown(RexxSessionBase* session) {
    if (session != shuttingDown_) return;
    shuttingDown_ = nullptr;
    // When the end message came during ShutDown it was just noted, and the removal is made up for
    // here. Otherwise the session stays in the list until that message arrives.
    if (endedWhileShuttingDown_) RemoveEntry(session, nullptr);
}

void RexxControlBase::ScriptEnded(RexxSessionBase* session) {
    // The shutdown thread is still in the session's ShutDown: it goes when
    // that has returned.
    if (session == shuttingDown_) {
        endedWhileShuttingDown_ = true;
        return;
    }
    RemoveEntry(session, nullptr);
}

// Without a macro space StartScript turns this answer into an empty source, and RunScript then
// reports the macro as missing.
std::optional<std::string> RexxControlBase::MacroSource(const char*) { return std::nullopt; }

unsigned long RexxControlBase::ResourceModule() {
    unsigned long module = 0;
    if (corelib::QueryModuleHandle("rexxctl", &module) != 0) return 0;
    return module;
}

HWND RexxControlBase::ControlWindow() const {
    // Zero until the window and its client exist, which StartScript takes as a reason to start
    // nothing.
    return window != nullptr && window->client != nullptr ? window->client->Window() : 0;
}

HWND RexxControlBase::Container() const {
    return window != nullptr && window->client != nullptr ? window->client->control : 0;
}

void RexxControlBase::InitColumns() {
    HWND container = Container();
    // The container allocates the three descriptions as a linked list. This count, the length of
    // columns and the 3 in the insert request have to agree, as the loop below follows the links
    // once per column.
    auto* fields = PointerFromParam<FieldInfo>(SendMsg(container, CM_ALLOCDETAILFIELDINFO, 3));
    if (fields == nullptr) return;
    struct Column {
        const char* title;
        unsigned long kind;
        unsigned long offset;
    };
    static const Column columns[] = {
        {"Icon", CFA_BITMAPORICON, offsetof(ContRexxSession, icon)},
        {"File", CFA_STRING, offsetof(ContRexxSession, file)},
        {"State", CFA_STRING, offsetof(ContRexxSession, state)},
    };
    FieldInfo* field = fields;
    for (const Column& column : columns) {
        field->pTitleData = column.title;
        field->flData = column.kind | CFA_HORZSEPARATOR;
        // The container reads a cell from this offset in the record, so a column shows whatever
        // pointer or icon handle AddEntry stored there.
        field->offStruct = column.offset;
        field = field->pNextFieldInfo;
    }
    FieldInfoInsert where{sizeof(FieldInfoInsert), CMA_FIELD_END, 1, 3};
    SendMsg(container, CM_INSERTDETAILFIELDINFO, ParamFromPointer(fields), ParamFromPointer(&where));
    SetView(CV_DETAIL | CA_DETAILSVIEWTITLES);
}

void RexxControlBase::SetView(unsigned long attributes) {
    ContainerInfo info{sizeof(ContainerInfo), attributes};
    SendMsg(Container(), CM_SETCNRINFO, ParamFromPointer(&info), CMA_FLWINDOWATTR);
}

// A bare name is looked for in the macro directory: with /m as that directory, dial.rex becomes
// /m/dial.rex. A name with a slash, such as sub/dial.rex, is taken from the current directory
// instead.
std::string RexxControlBase::ProgramPath(const std::string& name) {
    std::filesystem::path path(name);
    if (name.find('/') == std::string::npos) {
        const char* directory = MacroDirectory();
        path = std::filesystem::path(directory != nullptr ? directory : "") / name;
    }
    // The interpreter looks a relative name up on a search path of its own.
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path.string() : full.string();
}

void RexxControlBase::StartMacro(const char* name, char wait, void* reserved) {
    StartScript(ScriptKind::Macro, name, nullptr, wait, reserved);
}

void RexxControlBase::StartProgramFile(const char* file, char wait, void* reserved) {
    StartScript(ScriptKind::Program, file, nullptr, wait, reserved);
}

void RexxControlBase::StartImageFile(const char* name, void* image, char wait, void* reserved) {
    StartScript(ScriptKind::Image, name, image, wait, reserved);
}

void RexxControlBase::StartScript(ScriptKind kind, const char* name, void* image, char wait, void* reserved) {
    // A missing name or a control without a window starts nothing, and the caller is not told.
    if (name == nullptr || *name == '\0' || ControlWindow() == 0) return;
    std::optional<EventSemaphore> done;
    // The semaphore lives in this call's frame and the session gets its address, so a waiting call
    // must not return before it is posted. RunScript posts it at the end, and so does the path for
    // a thread that fails to start.
    if (wait) done.emplace(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
    auto* thread = new ScriptThread(*this, kind);
    thread->script = kind == ScriptKind::Program ? ProgramPath(name) : name;
    // A macro that is not found leaves an empty source here; RunScript reports it later in the
    // session's error window.
    if (kind == ScriptKind::Macro) thread->source = MacroSource(name).value_or("");
    RexxSessionBase* session = CreateSession(name, thread, reserved, done ? &*done : nullptr, image);
    if (session == nullptr) {
        delete thread;
        return;
    }
    thread->session = session;
    // The row has to exist before the thread runs. A short script could otherwise post its end
    // first, and the session would be deleted before it was added. For the same reason the message
    // is sent, which waits for the answer, and not posted.
    if (OnGuiThread())
        AddEntry(session);
    else
        SendMsg(ControlWindow(), UM_RX_ADD_ENTRY, ParamFromPointer(session));
    if (thread->Start() != 0) {
        // No RunScript will follow, so this does its closing steps: end the session, release a
        // waiting caller and post the end message that removes the row.
        session->PushToErrorWin(("cannot start a thread for the script " + session->file).c_str());
        session->End();
        if (done) done->Post();
        PostMsg(ControlWindow(), UM_RX_SCRIPT_ENDED, ParamFromPointer(session));
    } else if (long priority = GetThreadPR(); priority != 0) {
        // The script's thread takes over the caller's priority, which holds a class in its
        // hundreds and a level in the rest: 205 becomes ChangePR(2, 5). Zero leaves the thread as
        // it started.
        thread->ChangePR(static_cast<unsigned long>(priority / 100), priority % 100);
    }
    if (!done) return;
    // The GUI thread has to go on dispatching while it waits, because the script's output and
    // error windows are made by messages to it. A plain Wait would stop both threads.
    if (OnGuiThread())
        WaitDispatching([&] { return Signalled(*done); }, 10);
    else
        done->Wait();
}

void RexxControlBase::RunScript(ScriptThread& thread) {
    RexxSessionBase* session = thread.session;
    session->Begin();
    RxThreadStart(session);
    // One handler serves both the script's input and output and the call made as the script
    // starts. The RXENDLST entry has to close the list.
    RXSYSEXIT exits[] = {{const_cast<char*>(ComIoExitName), RXSIO},
                         {const_cast<char*>(ComIoExitName), RXINI},
                         {nullptr, RXENDLST}};
    char result_buffer[1024];
    RXSTRING result;
    MAKERXSTRING(result, result_buffer, sizeof result_buffer);
    // The first string is the script's source, the second its tokenized image. For a program held
    // stays null, which tells the interpreter to read the script from its file.
    RXSTRING in_storage[2];
    MAKERXSTRING(in_storage[0], nullptr, 0);
    MAKERXSTRING(in_storage[1], nullptr, 0);
    RXSTRING* held = nullptr;
    bool runnable = true;
    switch (thread.kind) {
        case ScriptKind::Program:
            break;
        case ScriptKind::Macro:
            if (thread.source.empty()) {
                session->PushToErrorWin(
                    ("there is no macro " + thread.script + " in the macro space").c_str());
                runnable = false;
            }
            MAKERXSTRING(in_storage[0], thread.source.data(), thread.source.size());
            held = in_storage;
            break;
        case ScriptKind::Image: {
            // For this kind of script the session's user pointer has to be a ScriptImage. Its
            // bytes are not copied here, so they have to stay valid until RexxStart returns.
            auto* image = static_cast<const ScriptImage*>(session->user);
            if (image == nullptr || image->data == nullptr || image->length == 0) {
                session->PushToErrorWin(("there is no image for " + thread.script).c_str());
                runnable = false;
            } else {
                MAKERXSTRING(in_storage[1], const_cast<char*>(image->data), image->length);
            }
            held = in_storage;
            break;
        }
    }
    if (runnable) {
        short return_code = 0;
        RXSTRING argument;
        MAKERXSTRING(argument, thread.argument.data(), thread.argument.size());
        // An empty argument is passed as a count of zero, so the script sees no argument at all
        // and not an empty one.
        long rc = RexxStart(thread.argument.empty() ? 0 : 1, &argument, thread.script.c_str(), held,
                            environment.c_str(), RXCOMMAND, exits, &return_code, &result);
        session->InterpreterEnded();
        // Just the low byte is kept, as in a process exit code: 300 becomes 44 and -1 becomes 255.
        // When the interpreter reports an error the thread's code is left alone.
        if (rc == 0) thread.return_code = return_code & 0xff;
        // A negative code is an error of the script, which the interpreter has told.
        if (rc > 0)
            session->PushToErrorWin(
                ("the script " + thread.script + " could not run (" + std::to_string(rc) + ")").c_str());
        // When a macro runs from source the interpreter hands back a tokenized image that it
        // allocated, and that is freed here. In the Image case the same slot points at the
        // caller's bytes, which must not be freed.
        if (thread.kind == ScriptKind::Macro && in_storage[1].strptr != nullptr)
            RexxFreeMemory(in_storage[1].strptr);
        // A result that does not fit the 1024 bytes comes back in storage the interpreter
        // allocated. The comparison keeps the stack buffer from being freed.
        if (result.strptr != nullptr && result.strptr != result_buffer) RexxFreeMemory(result.strptr);
    }
    // From here on a waiting StartScript may return and take the semaphore with it, so it is not
    // touched again below.
    if (session->done != nullptr) session->done->Post();
    RxThreadEnd(session);
    session->End();
    // This is the last use of the session: the GUI thread may delete it as soon as the message is
    // handled.
    PostMsg(ControlWindow(), UM_RX_SCRIPT_ENDED, ParamFromPointer(session));
}

void RexxControlBase::AddEntry(RexxSessionBase* session) {
    if (sessions.size() == sessions.capacity()) sessions.reserve(sessions.size() + 10);
    sessions.push_back(session);
    HWND container = Container();
    // The request gives the bytes needed beyond a MiniRecord, which the container adds to its own
    // part of the record.
    auto* record = PointerFromParam<ContRexxSession>(
        SendMsg(container, CM_ALLOCRECORD, sizeof(ContRexxSession) - sizeof(MiniRecord), 1));
    // A session without a row is still in the list, so a shutdown finds it, and RemoveEntry copes
    // with the missing record.
    if (record == nullptr) return;
    record->session = session;
    std::strcpy(record->state_text, "Active");
    // The record borrows the session's file name and does not copy it, so RemoveEntry has to take
    // the record out before it deletes the session. The state text lies in the record itself.
    record->file = session->file.c_str();
    record->state = record->state_text;
    record->icon = running_icon;
    record->core.pszIcon = session->file.data();
    record->core.hptrIcon = running_icon;
    record->core.flRecordAttr = CRA_RECORDREADONLY;
    RecordInsert where{sizeof(RecordInsert), CMA_END, nullptr, 1, 0, 1};
    SendMsg(container, CM_INSERTRECORD, ParamFromPointer(&record->core), ParamFromPointer(&where));
}

void RexxControlBase::RemoveEntry(RexxSessionBase* session, ContRexxSession* record) {
    if (record == nullptr) {
        search_target = session;
        record = searchCnr(&RexxControlBase::searchMatch, nullptr, nullptr);
    }
    sessions.erase(std::remove(sessions.begin(), sessions.end(), session), sessions.end());
    if (record != nullptr) {
        // The message below frees the record, so the menu's pointer to it has to go first. A Stop
        // or Show command that comes later finds null and does nothing.
        if (popup_record == record) popup_record = nullptr;
        MiniRecord* gone[] = {&record->core};
        SendMsg(Container(), CM_REMOVERECORD, ParamFromPointer(gone),
                MakeParam(1, CMA_FREE | CMA_INVALIDATE));
    }
    delete session;
}

void RexxControlBase::SetPos(long* rect) {
    if (rect == nullptr || window == nullptr) return;
    // The four values are x, y, width and height, not the corners of a rectangle.
    SetWindowPos(window->Window(), HWND_TOP, rect[0], rect[1], rect[2], rect[3],
                 SWP_MOVE | SWP_SIZE | SWP_ZORDER);
}

ContRexxSession* RexxControlBase::FirstRecord() {
    return PointerFromParam<ContRexxSession>(
        SendMsg(Container(), CM_QUERYRECORD, 0, MakeParam(CMA_FIRST_FLAG, CMA_ITEMORDER)));
}

ContRexxSession* RexxControlBase::NextRecord(ContRexxSession* record) {
    return PointerFromParam<ContRexxSession>(SendMsg(
        Container(), CM_QUERYRECORD, ParamFromPointer(&record->core), MakeParam(CMA_NEXT, CMA_ITEMORDER)));
}

// The container holds no child records: depth first is in order.
ContRexxSession* RexxControlBase::searchCnr(Search match, void* argument, ContRexxSession* record) {
    // The walk starts at the given record, or at the first one for null, and stops at the first
    // match. A function that answers false for each record turns it into a loop over all rows,
    // which is how searchSelect and searchSource use it.
    for (record = record != nullptr ? record : FirstRecord(); record != nullptr; record = NextRecord(record))
        if ((this->*match)(record, argument)) return record;
    return nullptr;
}

bool RexxControlBase::searchMatch(ContRexxSession* record, void*) { return record->session == search_target; }

bool RexxControlBase::searchSelect(ContRexxSession* record, void* argument) {
    // The argument serves as a flag: any non-null pointer turns the emphasis on and null turns it
    // off.
    SetEmphasis(record, argument != nullptr, CRA_SELECTED);
    return false;
}

bool RexxControlBase::searchSource(ContRexxSession* record, void* argument) {
    if (record->core.flRecordAttr & CRA_SELECTED) SetEmphasis(record, argument != nullptr, CRA_SOURCE);
    return false;
}

void RexxControlBase::SetEmphasis(ContRexxSession* record, bool on, unsigned long emphasis) {
    // A null record stands for the container itself, as when the menu is opened over empty space.
    SendMsg(Container(), CM_SETRECORDEMPHASIS, ParamFromPointer(record != nullptr ? &record->core : nullptr),
            MakeParam(on ? 1 : 0, static_cast<int>(emphasis)));
}

void RexxControlBase::DoPopup(ContRexxSession* record, int from_container) {
    if (popup_menu == 0) return;
    if (!from_container)
        record = PointerFromParam<ContRexxSession>(
            SendMsg(Container(), CM_QUERYRECORDEMPHASIS, ParamFromPointer(CMA_FIRST), CRA_CURSORED));
    popup_record = record;
    if (record != nullptr) {
        // A row within the selection marks the whole selection as the menu's source; a row outside
        // it is marked alone.
        if (record->core.flRecordAttr & CRA_SELECTED)
            searchCnr(&RexxControlBase::searchSource, this, nullptr);
        else
            SetEmphasis(record, true, CRA_SOURCE);
    } else {
        SetEmphasis(nullptr, true, CRA_SOURCE);
    }
    // Over empty space the menu offers the view and running a script; over a row it offers that
    // script's windows and stopping it.
    EnableMenuItem(popup_menu, RXC_VIEW, record == nullptr);
    EnableMenuItem(popup_menu, RXC_DISPLAY_WINDOW, record != nullptr);
    EnableMenuItem(popup_menu, RXC_STOP_PROG, record != nullptr);
    EnableMenuItem(popup_menu, RXC_RUN_SCRIPT, record == nullptr);
    const unsigned long flags =
        PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD;
    if (from_container) {
        Point pointer = QueryPointerPos();
        PopupMenu(HWND_DESKTOP, ControlWindow(), popup_menu, pointer.x, pointer.y, 0, flags);
    } else {
        // From the keyboard: at the container's lower-left corner.
        PopupMenu(Container(), ControlWindow(), popup_menu, 0, 0, 0, flags);
    }
}

MRESULT RexxControlBase::DoDragOver(ContainerDragInfo* info) {
    if (info == nullptr || info->pDragInfo == nullptr) return DragAnswer(DOR_NEVERDROP, DO_DEFAULT);
    // Over a row the refusal holds for this place alone, so moving on to empty space can still be
    // accepted. The other refusals turn the whole drag down.
    if (info->pRecord != nullptr) return DragAnswer(DOR_NODROP, DO_DEFAULT);
    const std::vector<DragItem>& items = info->pDragInfo->items;
    // The first item decides for the whole drag; DoDrop later skips any item that is not a file.
    if (!items.empty() && items.front().isFile) return DragAnswer(DOR_DROP, DO_COPY);
    return DragAnswer(DOR_NEVERDROP, DO_DEFAULT);
}

void RexxControlBase::DoDrop(ContainerDragInfo* info) {
    if (info == nullptr || info->pDragInfo == nullptr) {
        MessageBox(HWND_DESKTOP, ControlWindow(), "Stupid Request Draginfo Failed!", "WARNING !", 0,
                   MB_OKCANCEL | MB_WARNING | MB_MOVEABLE);
        return;
    }
    if (info->pRecord != nullptr) return;
    const char* directory = MacroDirectory();
    std::string macro_folder = AsFolder(directory != nullptr ? directory : "");
    // File names are case-sensitive here: only the macro directory itself
    // holds the scripts a bare name finds.
    for (const DragItem& item : info->pDragInfo->items) {
        if (!item.isFile || item.source.empty()) continue;
        // With /m as the macro directory, a file dragged from /m or /m/ compares equal and is
        // started by its bare name, to which ProgramPath adds the directory again. A file from
        // /m/sub is started by its full path.
        if (AsFolder(item.container) == macro_folder)
            StartProgramFile(item.source.c_str(), 0, nullptr);
        else
            StartProgramFile(item.FullPath().c_str(), 0, nullptr);
    }
}

void RexxControlBase::KeepTraceWindow(std::unique_ptr<ListWin> window) {
    kept_traces.push_back(std::move(window));
}

void RexxControlBase::ChooseAndRunScript() {
    const char* directory = MacroDirectory();
    const QString chosen = QFileDialog::getOpenFileName(
        WindowWidget(ControlWindow()), QStringLiteral("Run script"),
        QString::fromUtf8(directory != nullptr ? directory : ""),
        QStringLiteral("REXX scripts (*.rex *.cmd *.rexx);;All files (*)"));
    // A cancelled dialog gives an empty name. The converted text is a temporary that lasts until
    // StartProgramFile returns.
    if (!chosen.isEmpty()) StartProgramFile(chosen.toUtf8().constData(), 0, nullptr);
}

ListWin* RexxControlBase::MakeSessionWindow(RexxSessionBase* session, bool error) {
    // Reached through a message, so the window belongs to the GUI thread whichever thread asked
    // for it.
    return new ListWin(error ? RXC_ERROR_FRAME : RXC_OUTPUT_FRAME, RXC_SESSION_LIST, ControlWindow(),
                       error ? &session->error_handler : &session->output_handler,
                       (error ? session->error_title : session->output_title).c_str(), RexxSessionBase::x,
                       RexxSessionBase::y, RexxSessionBase::cx, RexxSessionBase::cy, RXC_RUNNING_ICON, 0,
                       ResourceModule());
}

void RexxControlBase::ShowSessionWindow(bool error) {
    if (popup_record == nullptr) return;
    RexxSessionBase* session = popup_record->session;
    ListWin* shown = error ? session->error_window : session->output_window;
    SetEmphasis(popup_record, true, CRA_INUSE);
    SetEmphasis(popup_record, false, CRA_SOURCE);
    if (shown == nullptr) return;
    // A window shown again is still one window: its close counts it off once.
    if (!IsWindowVisible(shown->Window())) ++session->open_windows;
    shown->Show();
}

void RexxControlBase::WindowClosed(RexxSessionBase* session) {
    // The session may be gone already: it is only compared.
    search_target = session;
    ContRexxSession* record = searchCnr(&RexxControlBase::searchMatch, nullptr, nullptr);
    if (record == nullptr) return;
    if (session->open_windows > 0) --session->open_windows;
    // With both the output and the error window open the count goes 2, 1, 0, and the row keeps its
    // in-use mark until the second one closes.
    if (session->open_windows == 0) SetEmphasis(record, false, CRA_INUSE);
}

MRESULT RexxControlBase::MessageHandler(WinEventHandler&, MessageStruct& m, char& passOn) {
    // Messages of the window's making come before the window is ours.
    if (window == nullptr || window->client == nullptr) {
        passOn = PassOnNext | PassOnDefault;
        return 0;
    }
    // This is a session just for the UM_RX messages that carry one; for commands and control
    // notifications mp1 holds numbers, and the pointer is not used.
    auto* session = PointerFromParam<RexxSessionBase>(m.mp1);
    switch (m.msg) {
        case WM_COMMAND:
            switch (LowUShort(m.mp1)) {
                case RXC_VIEW_DETAILS:
                    SetView(CV_DETAIL | CA_DETAILSVIEWTITLES);
                    return 0;
                case RXC_VIEW_ICON:
                    SetView(CV_NAME | CV_FLOW);
                    return 0;
                case RXC_RUN_SCRIPT:
                    ChooseAndRunScript();
                    return 0;
                case RXC_STOP_PROG:
                    if (popup_record != nullptr) {
                        // The row stays after the halt: it goes when the script's thread has
                        // posted its end message.
                        popup_record->session->Halt();
                        SetEmphasis(popup_record, false, CRA_SOURCE);
                    }
                    return 0;
                case RXC_SELECT_ALL:
                case RXC_DESELECT_ALL:
                    searchCnr(&RexxControlBase::searchSelect,
                              LowUShort(m.mp1) == RXC_SELECT_ALL ? this : nullptr, nullptr);
                    return 0;
                case RXC_SHOW_STDOUT:
                case RXC_SHOW_STDERR:
                    ShowSessionWindow(LowUShort(m.mp1) == RXC_SHOW_STDERR);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CLOSE:
            // Closing hides the control and leaves the scripts running, as their end messages and
            // window requests still need this window.
            window->Hide();
            return 0;
        case WM_CONTROL:
            if (LowUShort(m.mp1) != RXC_CONTAINER) break;
            switch (HighUShort(m.mp1)) {
                case CN_DRAGOVER:
                case CN_DRAGAFTER:
                    return DoDragOver(PointerFromParam<ContainerDragInfo>(m.mp2));
                case CN_DROP:
                    DoDrop(PointerFromParam<ContainerDragInfo>(m.mp2));
                    return 0;
                case CN_ENTER:
                    if (auto* enter = PointerFromParam<NotifyRecordEnter>(m.mp2); enter && enter->pRecord) {
                        // The posted command reads popup_record, so it has to be set first.
                        // Posting lets a double click take the same path as the menu's entry.
                        popup_record = reinterpret_cast<ContRexxSession*>(enter->pRecord);
                        PostMsg(ControlWindow(), WM_COMMAND, MakeParam(RXC_SHOW_STDOUT, 0),
                                MakeParam(CMDSRC_OTHER, 0));
                    }
                    return 0;
                case CN_CONTEXTMENU:
                    DoPopup(PointerFromParam<ContRexxSession>(m.mp2), 1);
                    return 0;
                default:
                    break;
            }
            break;
        // popup_record is left as it is, so a command that arrives after the menu has closed still
        // finds its row.
        case WM_MENUEND:
            // Every record the menu spoke for, and the container itself.
            for (ContRexxSession* record = FirstRecord(); record != nullptr; record = NextRecord(record))
                if (record->core.flRecordAttr & CRA_SOURCE) SetEmphasis(record, false, CRA_SOURCE);
            SetEmphasis(nullptr, false, CRA_SOURCE);
            return 0;
        case WM_CONTEXTMENU:
            DoPopup(nullptr, 0);
            return 0;
        case UM_RX_SCRIPT_ENDED:
            ScriptEnded(session);
            return 0;
        case UM_RX_MAKE_ERROR_WINDOW:
        case UM_RX_MAKE_OUTPUT_WINDOW:
            // The asking thread gets the new window as the answer to its message.
            return ParamFromPointer(MakeSessionWindow(session, m.msg == UM_RX_MAKE_ERROR_WINDOW));
        case UM_RX_OUTPUT_CLOSED:
        case UM_RX_ERROR_CLOSED:
            WindowClosed(session);
            return 0;
        case UM_RX_ADD_ENTRY:
            AddEntry(session);
            return 0;
        case UM_RX_NEXT_TO_SHUT_DOWN:
            return ParamFromPointer(BeginShutDown());
        case UM_RX_SHUT_DOWN_RETURNED:
            EndShutDown(session);
            return 0;
        default:
            break;
    }
    // Commands and notifications that broke out of the switch also end up here, and go on to the
    // next handler and the default one.
    passOn = PassOnNext | PassOnDefault;
    return 0;
}

}  // namespace rexx
