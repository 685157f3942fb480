// What goes through a capture's queue to its thread, and the writer of each
// format that turns it into the file. A writer runs on the capture's thread
// only; it writes into its CaptureFile and stops when the file has failed.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/record/capture_file.h"
#include "host/record/capture_format.h"

namespace host {

struct CaptureItem {
    enum class Kind {
        Shown,     // what the terminal was shown: cells (code page 437), or for a cast in the line's character set
        Received,  // the line's bytes (raw)
        Sent,      // what went to the line (a cast that records input)
        Resize,    // the terminal's new size
        Transfer,  // a file transfer has the line; bytes = the protocol's name
    };
    Kind kind = Kind::Shown;
    std::chrono::steady_clock::time_point at;
    std::string bytes;
    unsigned rows = 0, columns = 0;
};

// How a capture begins.
struct CaptureSetup {
    CaptureFormat format = CaptureFormat::Text;
    bool lineIsUtf8 = false;             // the line's character set, for a cast
    std::string terminalType = "kaltrix-vt100";  // TERM: and the emulation of the text formats
    unsigned rows = 24, columns = 80;
    std::chrono::system_clock::time_point wallStart = std::chrono::system_clock::now();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

class CaptureWriter {
public:
    virtual ~CaptureWriter() = default;
    virtual void Take(const CaptureItem& item) = 0;
    // The capture ends: what the writer still holds goes out.
    virtual void Finish() = 0;
};

std::unique_ptr<CaptureWriter> MakeCaptureWriter(const CaptureSetup& setup, CaptureFile& file);

}  // namespace host
