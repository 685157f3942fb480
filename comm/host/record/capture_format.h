// The four forms a session's capture takes, and how one is chosen: a format
// named (--capture-format, CommCapture's second argument) wins; else the
// file's extension (.cast, .raw); else the session's default
// (--capture-format, else "CaptureFormat" of comm.ini, else text).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class CaptureFormat {
    Raw,      // the line's bytes as received, nothing added
    Text,     // the screen's lines as they scroll off, and at the end
    Stamped,  // those lines, each after the local time it started
    Cast,     // an asciicast v2 recording of what the terminal was shown
};

std::optional<CaptureFormat> ParseCaptureFormat(std::string_view name);
const char* CaptureFormatName(CaptureFormat format);

// The format a capture into `path` takes: `named` when given, else the
// extension's, else `fallback`.
CaptureFormat ChooseCaptureFormat(std::optional<CaptureFormat> named, const std::string& path,
                                  CaptureFormat fallback);

// The extension a capture of the format is given by default.
const char* CaptureExtension(CaptureFormat format);

}  // namespace host
