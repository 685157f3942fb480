/*
 * Keeps the state of a running transfer and shows it in a dialog. An update changes counters or
 * texts, posts a message to the box's own window and then calls the observer directly on the
 * updating thread; Handler takes the message later and draws from the state as it is by then.
 * SetStartFileFileInfo opens a file, CountBytes advances it and EndCurrentFile closes it with one
 * result line. The mutex covers the strings and lists, and is released before an observer is
 * called.
 */
#include "xfer/xferstat/status_box.h"

#include <algorithm>
#include <cstdint>

#include "corelib/resource.h"
#include "xfer/xferstat/file_names.h"
#include "xfer/xferstat/transfer_rate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace winlib;

namespace {

constexpr int kScaleTicks = 11;
constexpr int kTickPixels = 7;
const QColor kRibbonColour = Qt::blue;

// The dialog template lies in the xferstat module and not in the protocol module that derives from
// the box, so that module's handle is looked up by name.
unsigned long XferstatModule() {
    unsigned long module = 0;
    corelib::QueryModuleHandle("xferstat", &module);
    return module;
}

// One pointer per thread, so transfers started on different threads can have different observers.
thread_local StatusObserver* threadObserver = nullptr;

// The buffer bounds the result: snprintf cuts a line after 511 characters, as a very long file
// name may require.
std::string Formatted(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

}  // namespace

// Works only for boxes made afterwards on the same thread, since the constructor copies the
// pointer. A box that already exists needs SetObserver.
void SetThreadStatusObserver(StatusObserver* observer) { threadObserver = observer; }
StatusObserver* ThreadStatusObserver() { return threadObserver; }

// The handler has to exist before the box, because the base constructor takes it. The lambda
// therefore holds a shared cell that is null at first, and messages arriving in that state go on
// to the next handler and the default procedure.
StatusBox::BoundHandler StatusBox::NewHandler() {
    auto target = std::make_shared<std::atomic<StatusBox*>>(nullptr);
    auto* handler =
        new WinEventHandler([target](WinEventHandler& self, MessageStruct& message, char& pass_on) {
            StatusBox* box = target->load();
            if (box == nullptr) {
                pass_on = PassOnNext | PassOnDefault;
                return MRESULT{0};
            }
            return box->Handler(self, message, pass_on);
        });
    return {target, handler};
}

StatusBox::StatusBox(OwnedWorker worker, unsigned long dialog_id, unsigned long owner)
    : StatusBox(worker, dialog_id, owner, NewHandler()) {}

StatusBox::StatusBox(OwnedWorker worker, unsigned long dialog_id, unsigned long owner, BoundHandler bound)
    : BaseWindow(bound.handler, XferstatModule(), dialog_id, owner),
      handler(bound.handler),
      worker(worker.thread),
      destroyWorker_(worker.destroy),
      observer_(threadObserver) {
    // From here on messages reach Handler. The store comes after the base and all members are
    // initialised, and before InitialiseScale and the observer use the window.
    bound.target->store(this);
    InitialiseScale();
    if (observer_ != nullptr) observer_->TransferStarted(*this);
}

StatusBox::~StatusBox() {
    // No message reaches the handler once the lists and texts are gone.
    RemoveHandler(handler);
    {
        std::lock_guard lock(texts_);
        FreeElements(messages, messagesTail_);
        FreeElements(file_lines, fileLinesTail_);
        delete[] current_name;
        delete[] size_text;
        current_name = size_text = nullptr;
    }
    destroyWorker_(worker);
    // Deleted only after RemoveHandler above, so the window no longer refers to it.
    delete handler;
}

// The scale: every tick 7 pixels long, the odd ones labelled 10% ... 90%.
void StatusBox::InitialiseScale() {
    slider = WindowFromId(Window(), kPercentSlider);
    // A dialog without the slider leaves slider_span at 0.
    if (slider == 0) return;
    SendMsg(slider, SLM_SETTICKSIZE, MakeParam(SMA_SETALLTICKS, kTickPixels));
    for (int tick = 1; tick < kScaleTicks; tick += 2) {
        std::string text = Formatted("%i%%", tick * 10);
        SendMsg(slider, SLM_SETSCALETEXT, tick, ParamFromPointer(text.c_str()));
    }
    long tick0 = LowShort(SendMsg(slider, SLM_QUERYTICKPOS, 0));
    long tick1 = LowShort(SendMsg(slider, SLM_QUERYTICKPOS, 1));
    // Eleven ticks have ten gaps between them, so the span is ten times one measured gap: 70
    // pixels when the gap is 7.
    slider_span = static_cast<uint32_t>(10 * (tick1 - tick0));
}

void StatusBox::RecomputeRate(uint32_t now) {
    uint32_t elapsed = now - file_start_ms;
    // With no millisecond elapsed there is nothing to divide by, and the previous rate stays. The
    // unsigned subtraction also gives the right time when the counter has wrapped once.
    if (elapsed != 0) cps = RateOf(file_bytes - rate_base, elapsed);
}

void StatusBox::CountBytes(uint32_t new_file_bytes) {
    // On the first count after a file start, the bytes already there become the base, so they do
    // not enter the rate.
    if (rate_base_pending.exchange(false)) rate_base = file_bytes.load();
    // Unsigned arithmetic lets the count go back as well: from 5000 to 4000 the difference wraps
    // and the total falls by 1000. The old file_bytes is needed here, so it is replaced only
    // afterwards.
    total_bytes += new_file_bytes - file_bytes;
    file_bytes = new_file_bytes;
    uint32_t now = MillisecondCounter();
    RecomputeRate(now);
    last_update_ms = now;
    UpdateStatDisp();
}

// Takes an amount to add, while SetXferSize takes the file's whole position: after 1024 bytes,
// IncrementSize(1024) and SetXferSize(2048) lead to the same state.
void StatusBox::IncrementSize(unsigned long n) { CountBytes(file_bytes + static_cast<uint32_t>(n)); }

void StatusBox::SetXferSize(unsigned long n) { CountBytes(static_cast<uint32_t>(n)); }

void StatusBox::CountError() {
    ++errors;
    UpdateStatDisp();
}

TransferProgress StatusBox::ProgressNow() const {
    // Each counter is loaded once, so the time left is worked out from the same size, bytes and
    // rate that are returned. An unknown size of 0 gives -1 for the time left.
    uint32_t size = file_size, bytes = file_bytes, rate = cps;
    return {
        size,  bytes, total_bytes, rate, size != 0 ? static_cast<long>(SecondsLeft(size, bytes, rate)) : -1,
        errors};
}

void StatusBox::UpdateStatDisp() {
    // The message carries no figures; ShowProgress reads them on arrival, so progress messages
    // that have queued up all show the newest state.
    PostMsg(Window(), UM_PROGRESS);
    if (observer_ != nullptr) observer_->Progress(ProgressNow());
}

void StatusBox::SetStartFileFileInfo(const char* name, const char* size) {
    rate_base_pending = true;
    // Closes the previous file before its name, counters and flags are reset below, as its result
    // line is built from them. If it was already ended, EndCurrentFile adds nothing; the very
    // first file has no predecessor.
    if (!first_file.exchange(false))
        EndCurrentFile(currentFileFailed_ ? FileOutcome::Failed : FileOutcome::Done);
    file_start_ms = MillisecondCounter();
    last_update_ms = file_start_ms.load();
    file_bytes = 0;
    cps = 0;
    errors = 0;
    currentFileEnded_ = currentFileFailed_ = false;

    if (name == nullptr) name = "";
    const char* slash = std::strrchr(name, '/');
    const char* base = slash != nullptr ? slash + 1 : name;
    std::string size_word = size != nullptr ? size : "";
    // Keeps the text up to the first blank: "1234 644" gives "1234" and a file_size of 1234.
    // Without a blank the whole text stays, and a null or empty one gives 0, which means the size
    // is unknown.
    size_word = size_word.substr(0, size_word.find(' '));
    {
        std::lock_guard lock(texts_);
        delete[] current_name;
        delete[] size_text;
        current_name = DupStr(base);
        size_text = DupStr(size_word.c_str());
    }
    file_size = static_cast<uint32_t>(std::strtoul(size_word.c_str(), nullptr, 10));
    PostMsg(Window(), UM_FILE_STARTED);
    if (observer_ != nullptr) observer_->FileStarted(base, size_word.c_str(), file_size);
    PushToMessageList(DupStr(("Starting " + std::string(base)).c_str()));
}

// Changes the name alone; counters, start time and flags go on as they were. The observer gets a
// further FileStarted for the same file, and the name must not be null.
void StatusBox::RenameCurrentFile(const char* name) {
    const char* slash = std::strrchr(name, '/');
    const char* base = slash != nullptr ? slash + 1 : name;
    std::string size_word;
    {
        std::lock_guard lock(texts_);
        delete[] current_name;
        current_name = DupStr(base);
        size_word = size_text != nullptr ? size_text : "";
    }
    PostMsg(Window(), UM_FILE_STARTED);
    if (observer_ != nullptr) observer_->FileStarted(base, size_word.c_str(), file_size);
}

void StatusBox::EndCurrentFile(FileOutcome outcome) {
    std::string name;
    bool has_file;
    {
        // The name is copied so that the lock can be released: PushFileToList takes the same
        // mutex, which is not recursive, and would block forever under it.
        std::lock_guard lock(texts_);
        has_file = current_name != nullptr;
        if (has_file) name = current_name;
    }
    if (!has_file) {
        PushFileToList(DupStr(outcome == FileOutcome::Failed ? "Failed" : "Success"), 0, outcome);
        return;
    }
    if (currentFileEnded_) return;
    currentFileEnded_ = true;
    // A file that ends short of its known size was passed over by the peer.
    if (outcome == FileOutcome::Done && file_size != 0 && file_bytes < file_size)
        outcome = FileOutcome::Skipped;
    switch (outcome) {
        case FileOutcome::Done: {
            // The time the file really took, to the millisecond (the last
            // progress report may be long past, or the very start), and the
            // rate over it; under a millisecond counts as one.
            uint32_t elapsed = MillisecondCounter() - file_start_ms;
            uint32_t bytes = file_bytes - rate_base;
            uint32_t rate = RateOf(bytes, std::max<uint32_t>(elapsed, 1));
            // Seconds and milliseconds are printed as integers: 2345 ms appears as 2.345.
            std::string line = Formatted("%s : %u bytes in %u.%03u sec. = %u CPS. %i Errors", name.c_str(), bytes,
                                         elapsed / 1000, elapsed % 1000, rate, errors.load());
            PushFileToList(DupStr(line.c_str()), rate, outcome);
            return;
        }
        case FileOutcome::Failed:
            PushFileToList(DupStr(Formatted("%s : Failed %i Errors", name.c_str(), errors.load()).c_str()), 0,
                           outcome);
            return;
        case FileOutcome::Skipped:
            PushFileToList(DupStr(Formatted("%s : Skipped", name.c_str()).c_str()), 0, outcome);
            return;
    }
}

// An earlier MarkCurrentFileFailed wins over the success reported here.
void StatusBox::DoSuccesXfer() {
    EndCurrentFile(currentFileFailed_ ? FileOutcome::Failed : FileOutcome::Done);
}
void StatusBox::DoFailedXfer() { EndCurrentFile(FileOutcome::Failed); }
void StatusBox::DoSkippedXfer() { EndCurrentFile(FileOutcome::Skipped); }
// Adds no line by itself; the flag is read when the file ends through DoSuccesXfer or the next
// file start, which then clears it.
void StatusBox::MarkCurrentFileFailed() { currentFileFailed_ = true; }

// A null text is ignored, so the result of DupStr can be passed straight in.
void StatusBox::PushToMessageList(char* text) {
    if (text == nullptr) return;
    {
        std::lock_guard lock(texts_);
        AppendElement(messages, messagesTail_, new MessageElement(text));
    }
    PostMsg(Window(), UM_ADD_MESSAGE_LINE, ParamFromPointer(text));
    if (observer_ != nullptr) observer_->MessageLine(text);
}

void StatusBox::PushFileToList(char* text, unsigned long value, FileOutcome outcome) {
    if (text == nullptr) return;
    {
        std::lock_guard lock(texts_);
        AppendElement(file_lines, fileLinesTail_, new FileElement(text, static_cast<uint32_t>(value)));
    }
    // Only the pointer travels in the message, so the text has to stay alive until the window has
    // inserted it; the list element holds it meanwhile.
    PostMsg(Window(), UM_ADD_FILE_LINE, ParamFromPointer(text));
    if (observer_ != nullptr) observer_->FileLine(text, outcome);
}

void StatusBox::PostTransferDone() {
    PostMsg(Window(), UM_TRANSFER_DONE);
    // The observer is given result as it stands, so it must be set before this call.
    if (observer_ != nullptr) observer_->TransferEnded(result);
}

void StatusBox::PressButton() {
    // Posted as an ordinary command, so the effect takes place in Handler on the window's thread,
    // just as for a real press.
    PostMsg(Window(), WM_COMMAND, MakeParam(kAbortButton, 0), MakeParam(CMDSRC_OTHER, 0));
}

void StatusBox::ShowFileStarted() {
    HWND box = Window();
    {
        // Held while the strings are read, because the worker deletes and replaces them under the
        // same lock.
        std::lock_guard lock(texts_);
        SetWindowText(WindowFromId(box, kFileNameField), current_name != nullptr ? current_name : "");
        SetWindowText(WindowFromId(box, kFileSizeField), size_text != nullptr ? size_text : "");
    }
    SetWindowText(WindowFromId(box, kCpsField), Formatted("%i", cps.load()).c_str());
    SetWindowText(WindowFromId(box, kTimeLeftField), "??");
    SendMsg(slider, SLM_SETSLIDERINFO, MakeParam(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0);
    SetWindowText(WindowFromId(box, kBytesField), "0");
    SetWindowText(WindowFromId(box, kPercentText), " % Transferred");
}

void StatusBox::ShowProgress() {
    HWND box = Window();
    TransferProgress now = ProgressNow();
    SetWindowText(WindowFromId(box, kCpsField), Formatted("%i", now.cps).c_str());
    SetWindowText(WindowFromId(box, kBytesField), Formatted("%i", now.file_bytes).c_str());
    if (now.file_size == 0) return;
    long left = now.seconds_left;
    SetWindowText(WindowFromId(box, kTimeLeftField), Formatted("%i:%2.2i", left / 60, left % 60).c_str());
    // The product needs 64 bits: 50,000,000 bytes times 100 is already past the 32-bit range. Of a
    // size of 200,000,000 that makes 25, and the limit of 100 holds when more bytes arrive than
    // were announced.
    const auto percent = static_cast<int>(std::min<std::uint64_t>(
        100, std::uint64_t{now.file_bytes} * 100 / now.file_size));
    SetWindowText(WindowFromId(box, kPercentText), Formatted("%i %% Transferred", percent).c_str());
    SendMsg(slider, SLM_SETSLIDERINFO, MakeParam(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
            ArmPosition(slider_span, now.file_bytes, now.file_size));
}

MRESULT StatusBox::AnswerDragOver(const DragInfo* info) {
    if (info == nullptr) {
        MessageBox(HWND_DESKTOP, HWND_DESKTOP, "Stupid Request Draginfo Failed!", "WARNING !", 10,
                   MB_OKCANCEL | MB_WARNING | MB_MOVEABLE);
        return DragAnswer(DOR_NEVERDROP, DO_DEFAULT);
    }
    // Only the first item decides whether a drop is offered; TakeDrop then looks at every item and
    // takes just the files.
    if (accept_drops && !info->items.empty() && info->items[0].isFile)
        return DragAnswer(DOR_DROP, DO_UNKNOWN);
    return DragAnswer(DOR_NEVERDROP, info->operation);
}

void StatusBox::TakeDrop(const DragInfo* info) {
    if (info == nullptr) {
        MessageBox(HWND_DESKTOP, HWND_DESKTOP, "Stupid Request Draginfo Failed!", "WARNING !", 10,
                   MB_OKCANCEL | MB_WARNING | MB_MOVEABLE);
        return;
    }
    // Tested again, since accept_drops may have changed since the last drag-over answer.
    if (!accept_drops) return;
    for (const DragItem& item : info->items)
        if (item.isFile) AddDroppedFile(DupStr(item.FullPath().c_str()));
}

MRESULT StatusBox::Handler(WinEventHandler&, MessageStruct& message, char& pass_on) {
    switch (message.msg) {
        case WM_DRAWITEM: {
            auto* item = PointerFromParam<OwnerItem>(message.mp2);
            // Other items and incomplete requests leave the switch and get the default handling at
            // the end.
            if (item == nullptr || item->idItem != SDA_RIBBONSTRIP || item->ps == nullptr) break;
            item->ps->Fill(item->rclItem, kRibbonColour);
            return 1;
        }
        case UM_FILE_STARTED:
            ShowFileStarted();
            return 0;
        case UM_PROGRESS:
            ShowProgress();
            return 0;
        case UM_ADD_FILE_LINE:
        case UM_ADD_MESSAGE_LINE: {
            HWND list =
                WindowFromId(Window(), message.msg == UM_ADD_FILE_LINE ? kFileLinesList : kMessagesList);
            MRESULT at = SendMsg(list, LM_INSERTITEM, LIT_END, message.mp1);
            // A line that brings errors without end (text from the far end in
            // the packets) must not grow the window's list without bound.
            while (at >= static_cast<MRESULT>(LinesShown)) at = SendMsg(list, LM_DELETEITEM, 0) - 1;
            SendMsg(list, LM_SETTOPINDEX, at);
            return 0;
        }
        case UM_TRANSFER_DONE:
            if (auto_close) {
                PostMsg(Window(), WM_QUIT);
            } else {
                // From now on the button closes the window instead of only asking for an abort.
                finished = true;
                SetWindowText(WindowFromId(Window(), kAbortButton), "Close");
            }
            return 0;
        case WM_COMMAND:
            // While the transfer runs, a command only raises this flag and the window stays open;
            // the end of the transfer arrives separately as UM_TRANSFER_DONE.
            abort_requested = true;
            if (finished) PostMsg(Window(), WM_QUIT);
            return 0;
        case DM_DRAGOVER:
            return AnswerDragOver(PointerFromParam<const DragInfo>(message.mp1));
        case DM_DROP:
            TakeDrop(PointerFromParam<const DragInfo>(message.mp1));
            return 0;
        default:
            break;
    }
    // Reached only by messages not dealt with above; the cases that return leave pass_on as it
    // came.
    pass_on = PassOnNext | PassOnDefault;
    return 0;
}
