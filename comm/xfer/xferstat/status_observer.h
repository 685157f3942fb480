// What a transfer status box shows, told to an observer as it changes, so a
// host that has no window for the user (a text-mode session) can show the
// same: the file, its sizes, the bytes done, the rate, the time left, the
// errors, the result and message lines, and the end.
//
// A host registers its observer on the thread that calls the protocol
// module's ProcessRequest, before the call (SetThreadStatusObserver): every
// status box made on that thread for the length of the registration tells it.
// The calls come on the thread that updates the box (the module's transfer
// worker), in the order of the updates, one at a time; texts are valid for
// the call only. The observer must outlive the transfer and must not block
// for long, since the transfer waits for it.
#pragma once

#include <cstdint>

class StatusBox;

// What became of one file of a transfer.
enum class FileOutcome { Done, Failed, Skipped };

struct TransferProgress {
    uint32_t file_size;    // 0: not known
    uint32_t file_bytes;   // of the current file
    uint32_t total_bytes;  // over the whole transfer
    uint32_t cps;
    long seconds_left;  // -1 while the size is not known
    uint32_t errors;    // of the current file
};

class StatusObserver {
public:
    // The box exists; box.PressButton() aborts the transfer (and, once it
    // has ended, closes the box), as the window's button does.
    virtual void TransferStarted(StatusBox& box) = 0;
    // name without its directory; size_text the first word of the size.
    virtual void FileStarted(const char* name, const char* size_text, uint32_t file_size) = 0;
    virtual void Progress(const TransferProgress& progress) = 0;
    virtual void FileLine(const char* text, FileOutcome outcome) = 0;
    virtual void MessageLine(const char* text) = 0;
    // The transfer is over; result is the kit's.
    virtual void TransferEnded(int result) = 0;

protected:
    ~StatusObserver() = default;
};

// The observer of the boxes made on the calling thread from now on; null
// ends the registration.
void SetThreadStatusObserver(StatusObserver* observer);
StatusObserver* ThreadStatusObserver();
