/*
 * Maps capture formats to names and file extensions, and chooses the format of a new capture. The
 * cases that break out of a switch share the return after it.
 */
#include "host/record/capture_format.h"

namespace host {

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
    // Strictly longer: the bare path ".cast" is no match (5 > 5 fails), while "a.cast" is. Case
    // matters.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Exact match only: "Raw" or an empty name gives nullopt.
std::optional<CaptureFormat> ParseCaptureFormat(std::string_view name) {
    if (name == "raw") return CaptureFormat::Raw;
    if (name == "text") return CaptureFormat::Text;
    if (name == "stamped") return CaptureFormat::Stamped;
    if (name == "cast") return CaptureFormat::Cast;
    return std::nullopt;
}

const char* CaptureFormatName(CaptureFormat format) {
    switch (format) {
        case CaptureFormat::Raw:
            return "raw";
        case CaptureFormat::Text:
            break;
        case CaptureFormat::Stamped:
            return "stamped";
        case CaptureFormat::Cast:
            return "cast";
    }
    return "text";
}

CaptureFormat ChooseCaptureFormat(std::optional<CaptureFormat> named, const std::string& path,
                                  CaptureFormat fallback) {
    if (named) return *named;
    if (EndsWith(path, ".cast")) return CaptureFormat::Cast;
    if (EndsWith(path, ".raw")) return CaptureFormat::Raw;
    return fallback;
}

const char* CaptureExtension(CaptureFormat format) {
    switch (format) {
        case CaptureFormat::Raw:
            return ".raw";
        case CaptureFormat::Cast:
            return ".cast";
        case CaptureFormat::Text:
        case CaptureFormat::Stamped:
            break;
    }
    // ChooseCaptureFormat does not know this extension, so a ".log" path given without a named
    // format takes the fallback.
    return ".log";
}

}  // namespace host
