/*
 * Makes the writer that matches a capture's format, with the raw one defined here.
 */
#include "host/record/capture_writer.h"

#include "host/record/cast_writer.h"
#include "host/record/text_writer.h"

namespace host {

namespace {

// The raw format: the line's bytes as they came, nothing added.
class RawWriter final : public CaptureWriter {
public:
    explicit RawWriter(CaptureFile& file) : file_(file) {}
    void Take(const CaptureItem& item) override {
        if (item.kind == CaptureItem::Kind::Received) file_.Put(item.bytes);
    }
    // Take has already handed on each byte, and flushing the file is the caller's part.
    void Finish() override {}

private:
    // Not owned: the file must outlive the writer.
    CaptureFile& file_;
};

}  // namespace

std::unique_ptr<CaptureWriter> MakeCaptureWriter(const CaptureSetup& setup, CaptureFile& file) {
    switch (setup.format) {
        case CaptureFormat::Raw:
            return std::make_unique<RawWriter>(file);
        case CaptureFormat::Cast:
            return std::make_unique<CastWriter>(setup, file);
        case CaptureFormat::Text:
        case CaptureFormat::Stamped:
            break;
    }
    // Text and stamped captures share one writer; the last argument tells them apart.
    return std::make_unique<TextWriter>(setup, file, setup.format == CaptureFormat::Stamped);
}

}  // namespace host
