/*
 * Lays out key and summary pairs as two columns in a frame, sized to the widest key and summary
 * and then held to the given limits; lines past the last row are left out.
 */
#include "tterm/vio/help_screen.h"

#include <algorithm>

#include "charset/cp437.h"

namespace {

// Counts decoded characters, since a byte count would make non-ASCII text too wide.
unsigned Width(const std::string& utf8) { return static_cast<unsigned>(cp437::DecodeUtf8(utf8).size()); }

}  // namespace

KeyLines CommandLines(const CommandKeys& commands, const std::string& prefix) {
    KeyLines lines;
    for (const CommandKeys::Command& command : commands.Commands()) {
        std::string keys;
        for (char letter : command.letters)
            keys += (keys.empty() ? "" : " or ") + prefix + " " + std::string(1, letter);
        lines.emplace_back(keys, command.summary);
    }
    return lines;
}

CellCanvas DrawHelp(const KeyLines& lines, unsigned maxRows, unsigned maxColumns, unsigned char attribute,
                    unsigned char keyAttribute) {
    unsigned keyWidth = 0, width = 0;
    for (const auto& [keys, summary] : lines) keyWidth = std::max(keyWidth, Width(keys));
    for (const auto& [keys, summary] : lines) width = std::max(width, keyWidth + 2 + Width(summary));
    // Keys 5 wide and summaries 10 wide give width 17 and 21 columns, with summaries starting at
    // column 9. The floor of 10 keeps the subtractions below from wrapping.
    const unsigned columns = std::min(width + 4, std::max(maxColumns, 10u));
    const unsigned rows = std::min(static_cast<unsigned>(lines.size()) + 2, std::max(maxRows, 3u));
    CellCanvas canvas(rows, columns, attribute);
    canvas.Frame("Kaltrix keys", "any key closes", attribute);
    for (unsigned r = 0; r + 2 < rows && r < lines.size(); ++r) {
        canvas.Text(r + 1, 2, lines[r].first, keyAttribute, columns - 3);
        // Without this test a wide key column would make the unsigned space left for the summary
        // wrap.
        if (keyWidth + 4 < columns)
            canvas.Text(r + 1, keyWidth + 4, lines[r].second, attribute, columns - keyWidth - 5);
    }
    return canvas;
}
