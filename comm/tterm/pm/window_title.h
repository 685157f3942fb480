// The window title a program on the line sets with OSC 0 (title and icon
// name) or OSC 2 (title): "0;text" or "2;text" as the emulation hands the
// control string over. The text is UTF-8 where it is valid UTF-8, else code
// page 437; control characters go, and at most MaxTitleLength characters stay.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

inline constexpr int MaxTitleLength = 128;

// The title, empty when the program cleared it; nothing for any other OSC.
std::optional<QString> TitleFromOsc(std::string_view text);
