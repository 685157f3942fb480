// The size of a text-mode terminal's screen, worked out the same way by the
// host (for the line's first size, before the terminal is up) and by the
// terminal program: `--size ROWSxCOLS` keeps that size whatever the window
// does; `--size auto` takes the window's size and follows it, never smaller
// than 24 x 80 (the emulations' and key programs' own size) and never above
// MaxRows x MaxColumns. A screen larger than its window shows the part
// around the cursor.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace screen_size {

inline constexpr unsigned MinRows = 24, MinColumns = 80;
inline constexpr unsigned MaxRows = 400, MaxColumns = 400;

struct Size {
    unsigned rows = MinRows, columns = MinColumns;
    bool operator==(const Size&) const = default;
};

struct Choice {
    bool followsWindow = true;  // auto
    Size fixed;                 // the size when it does not follow
};

// "auto" or ROWSxCOLS within the limits; nothing for anything else.
inline std::optional<Choice> Parse(std::string_view text) {
    if (text == "auto") return Choice{};
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    unsigned rows = 0, columns = 0;
    auto number = [](std::string_view digits, unsigned& value) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    };
    if (!number(text.substr(0, x), rows) || !number(text.substr(x + 1), columns)) return std::nullopt;
    if (rows < MinRows || rows > MaxRows || columns < MinColumns || columns > MaxColumns) return std::nullopt;
    return Choice{false, {rows, columns}};
}

// As Parse reads it back.
inline std::string Spelled(const Choice& choice) {
    if (choice.followsWindow) return "auto";
    return std::to_string(choice.fixed.rows) + "x" + std::to_string(choice.fixed.columns);
}

// What the error of a value Parse refused says.
inline std::string Wanted() {
    return "auto or ROWSxCOLS (" + std::to_string(MinRows) + " to " + std::to_string(MaxRows) + " rows, " +
           std::to_string(MinColumns) + " to " + std::to_string(MaxColumns) + " columns)";
}

// The screen for a window of that size (nothing: no window to follow).
inline Size For(const Choice& choice, std::optional<Size> window) {
    if (!choice.followsWindow) return choice.fixed;
    if (!window) return {};
    return {std::clamp(window->rows, MinRows, MaxRows), std::clamp(window->columns, MinColumns, MaxColumns)};
}

}  // namespace screen_size
