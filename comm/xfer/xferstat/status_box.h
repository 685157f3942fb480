// StatusBox: the window that shows a running file transfer (the current
// file, its size, the rate, the time left, the bytes done on a scale, a
// result line per file and the message lines) with one button that aborts
// the transfer and, once it has ended, closes the window. Files dropped on
// the window go to the owner while it accepts them.
//
// A protocol module derives from it, supplies the worker thread that runs
// the transfer and AddDroppedFile, and calls the update methods from the
// worker while the thread that made the box waits in its message loop. The
// updates reach the window as posted messages; the window lives on the GUI
// thread. The counters are atomics and the texts are swapped under a lock,
// so the window reads a consistent, perhaps slightly newer, state. A host
// may watch the same through a StatusObserver (status_observer.h).
#pragma once

#include "corelib/thread.h"
#include "window/window.h"
#include "xfer/xferstat/status_lists.h"
#include "xfer/xferstat/status_observer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Messages the box posts to its own window.
inline constexpr unsigned long UM_FILE_STARTED = 0x1001;
inline constexpr unsigned long UM_PROGRESS = 0x1002;
inline constexpr unsigned long UM_ADD_FILE_LINE = 0x1003;     // mp1 the text
inline constexpr unsigned long UM_ADD_MESSAGE_LINE = 0x1004;  // mp1 the text
inline constexpr unsigned long UM_TRANSFER_DONE = 0x1005;     // posted by PostTransferDone

// The box's dialog (template 1 of xferstat) and its controls.
enum StatusBoxIds : unsigned long {
    kStatusDialog = 1,
    kFileLinesList = 101,
    kFileNameField = 104,
    kFileSizeField = 106,
    kCpsField = 108,
    kTimeLeftField = 109,
    kPercentSlider = 112,
    kPercentText = 113,  // " % Transferred", the percentage in front once the size is known
    kMessagesList = 114,
    kBytesField = 116,
    kAbortButton = 2,
};

// The worker thread, owned by the box. Threads have no virtual destructor,
// so it is deleted through the type it was made as.
class OwnedWorker {
public:
    template <class Target>
    explicit OwnedWorker(MemberThread<Target>* thread)
        : thread(thread), destroy([](Thread* t) { delete static_cast<MemberThread<Target>*>(t); }) {}
    Thread* thread;
    void (*destroy)(Thread*);
};

class StatusBox : public winlib::BaseWindow {
public:
    // The newest lines each of the window's two lists keeps.
    static constexpr long LinesShown = 1000;

    StatusBox(OwnedWorker worker, unsigned long dialog_id, unsigned long owner);
    virtual ~StatusBox();

    // A file dropped on the window, as a new[] path the receiver owns.
    virtual void AddDroppedFile(char* path) = 0;

    // Worker side.
    void SetStartFileFileInfo(const char* name, const char* size_text);
    // The current file goes to disk under another name than the one it
    // started with (a file of that name was kept): the box, its result line
    // and the observer show this one.
    void RenameCurrentFile(const char* name);
    void IncrementSize(unsigned long n);
    void SetXferSize(unsigned long n);
    // One more error, shown at once with the figures.
    void CountError();
    void UpdateStatDisp();
    // The result line of the current file, once: later calls for the same
    // file add nothing. Without a current file: "Success" / "Failed".
    void DoSuccesXfer();
    void DoFailedXfer();
    // The current file was passed over (the receiver refused it or it was
    // kept as it was).
    void DoSkippedXfer();
    // The current file went wrong: when it ends it is shown as failed.
    void MarkCurrentFileFailed();
    // Ownership of `text` (new[]) passes to the box.
    void PushToMessageList(char* text);
    void PushFileToList(char* text, unsigned long value, FileOutcome outcome = FileOutcome::Done);
    void SetFile(char*, unsigned long) {}
    // The owner's worker, when the transfer is over.
    void PostTransferDone();

    // Any thread: what the button does.
    void PressButton();
    void SetObserver(StatusObserver* observer) { observer_ = observer; }

    // The transfer's state, as the owner and the window read it.
    char* current_name = nullptr;  // without its directory
    char* size_text = nullptr;     // first word of the size text
    std::atomic<uint32_t> cps{0};
    std::atomic<uint32_t> file_size{0};
    std::atomic<uint32_t> file_bytes{0};
    std::atomic<uint32_t> rate_base{0};
    std::atomic<int> result{0};
    std::atomic<uint32_t> total_bytes{0};
    std::atomic<uint32_t> file_start_ms{0};
    std::atomic<uint32_t> last_update_ms{0};
    std::atomic<uint32_t> errors{0};
    winlib::HWND slider = 0;
    uint32_t slider_span = 0;
    MessageElement* messages = nullptr;
    FileElement* file_lines = nullptr;
    std::atomic<bool> abort_requested{false};
    std::atomic<bool> first_file{true};
    std::atomic<bool> user_abort_reported{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> rate_base_pending{true};
    char* file = nullptr;  // file or directory for the worker, not owned
    winlib::WinEventHandler* handler;
    Thread* worker;
    bool accept_drops = false;
    bool auto_close = false;

protected:
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& message, char& pass_on);

private:
    // The handler reaches the box only once the box is built: the dialog's
    // first messages arrive while the base part is being made.
    struct BoundHandler {
        std::shared_ptr<std::atomic<StatusBox*>> target;
        winlib::WinEventHandler* handler;
    };
    static BoundHandler NewHandler();
    StatusBox(OwnedWorker worker, unsigned long dialog_id, unsigned long owner, BoundHandler bound);
    void InitialiseScale();
    void CountBytes(uint32_t new_file_bytes);
    void RecomputeRate(uint32_t now);
    void EndCurrentFile(FileOutcome outcome);
    TransferProgress ProgressNow() const;
    void ShowFileStarted();
    void ShowProgress();
    winlib::MRESULT AnswerDragOver(const winlib::DragInfo* info);
    void TakeDrop(const winlib::DragInfo* info);

    void (*destroyWorker_)(Thread*);
    StatusObserver* observer_;
    // Guards the texts and the lists, which the window reads while the
    // worker replaces them.
    mutable std::mutex texts_;
    MessageElement* messagesTail_ = nullptr;
    FileElement* fileLinesTail_ = nullptr;
    bool currentFileEnded_ = false;
    bool currentFileFailed_ = false;
};
