// A status observer that keeps what a progress reader told it, for the
// readers' tests; the reader of either program over it; and the ways a
// program's output may arrive in pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xfer/external/kermit_progress.h"
#include "xfer/external/lrzsz_progress.h"
#include "xfer/external/progress_reader.h"

struct ProgressRecord : StatusObserver {
    struct File {
        std::string name;
        uint32_t size;
    };
    std::vector<File> files;
    std::vector<TransferProgress> progress;

    void TransferStarted(StatusBox&) override {}
    void FileStarted(const char* name, const char*, uint32_t size) override { files.push_back({name, size}); }
    void Progress(const TransferProgress& p) override { progress.push_back(p); }
    void FileLine(const char*, FileOutcome) override {}
    void MessageLine(const char*) override {}
    void TransferEnded(int) override {}

    bool SawBytes(uint32_t bytes) const {
        return std::any_of(progress.begin(), progress.end(),
                           [&](const TransferProgress& p) { return p.file_bytes == bytes; });
    }
};

// Whole, a byte at a time, and 7 bytes at a time.
inline constexpr std::size_t kPieceSizes[] = {0, 1, 7};

inline void Feed(xfer_external::ProgressReader& reader, const std::string& output, std::size_t piece) {
    if (piece == 0) piece = output.size();
    for (std::size_t at = 0; at < output.size(); at += piece)
        reader.Take(output.data() + at, std::min(piece, output.size() - at));
}

// C-Kermit's reader or lrzsz's, telling `record`.
inline std::unique_ptr<xfer_external::ProgressReader> ReaderFor(bool kermit, ProgressRecord& record) {
    if (kermit) return std::make_unique<xfer_external::KermitProgress>(&record);
    return std::make_unique<xfer_external::LrzszProgress>(&record);
}
