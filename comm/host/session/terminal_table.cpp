/*
 * Supplies the terminals a session can start, from a binary value of the profile and from a
 * built-in list. ReadTerminalTable fetches the bytes and ParseTerminalTable walks them with a
 * Reader; a read that runs short rejects the whole table, not just one entry. WindowedCounterpart
 * works on the built-in list alone.
 */
#include "host/session/terminal_table.h"

#include <cstring>

#include "corelib/profile.h"

namespace host {

namespace {

// `at` never passes the end, so the size left cannot wrap below zero. A failed read does not move
// it and `ok` is never set back to true, so a caller may read on and test `ok` once at the end.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    bool ok = true;

    // Lowest byte first: the bytes 50 00 (hex) give 80.
    unsigned Take(std::size_t width) {
        if (bytes.size() - at < width) {
            ok = false;
            return 0;
        }
        unsigned value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += width;
        return value;
    }
    // A zero-terminated text of the given length (its zero counted).
    std::string Text(unsigned length) {
        // Even an empty text counts its zero, so a length of 0 is an error. A text with no zero
        // inside its length is taken whole.
        if (length == 0 || bytes.size() - at < length) {
            ok = false;
            return {};
        }
        std::string text(bytes.data() + at, strnlen(bytes.data() + at, length));
        at += length;
        return text;
    }
};

}  // namespace

// One byte of count, then for each entry both text lengths, the kind, a skipped byte, the two
// texts, rows, columns and four skipped bytes: 14 bytes besides the texts. A count of 0 gives an
// empty table, not a failure, and bytes after the last entry are ignored.
std::optional<std::vector<TerminalEntry>> ParseTerminalTable(const std::string& bytes) {
    Reader in{bytes};
    unsigned count = in.Take(1);
    std::vector<TerminalEntry> entries;
    for (unsigned i = 0; i < count && in.ok; ++i) {
        TerminalEntry e;
        unsigned nameLength = in.Take(2);
        unsigned pathLength = in.Take(2);
        e.kind = in.Take(1);
        in.Take(1);
        e.displayName = in.Text(nameLength);
        e.program = in.Text(pathLength);
        e.rows = in.Take(2);
        e.columns = in.Take(2);
        in.Take(2);
        in.Take(2);
        entries.push_back(std::move(e));
    }
    if (!in.ok) return std::nullopt;
    return entries;
}

const std::vector<TerminalEntry>& BuiltInTerminals() {
    static const std::vector<TerminalEntry> terminals = {
        {"VIO VT100", "viovtterm", TerminalEntry::TextMode, 24, 80},
        {"VIO ANSI", "viobbsterm", TerminalEntry::TextMode, 25, 80},
        {"PM VT100", "pmvtterm", TerminalEntry::Windowed, 24, 80},
        {"PM ANSI", "pmbbsterm", TerminalEntry::Windowed, 25, 80},
    };
    return terminals;
}

std::string WindowedCounterpart(const std::string& name) {
    const std::vector<TerminalEntry>& terminals = BuiltInTerminals();
    for (const TerminalEntry& text : terminals) {
        if (text.kind != TerminalEntry::TextMode || (name != text.program && name != text.displayName)) continue;
        // The windowed terminal of the same emulation: "VIO ANSI" and "PM ANSI".
        const std::string emulation = text.displayName.substr(text.displayName.find(' '));
        for (const TerminalEntry& windowed : terminals)
            if (windowed.kind == TerminalEntry::Windowed && windowed.displayName.ends_with(emulation))
                return name == text.program ? windowed.program : windowed.displayName;
    }
    return name;
}

std::vector<TerminalEntry> ReadTerminalTable(const corelib::ProfileLayers& layers) {
    ProfileFile profile(layers);
    unsigned long size = profile.GetDataSize("ComServer", "Terminals");
    // A value above 64 KiB is treated like a missing one.
    if (size == 0 || size > 65536) return {};
    std::string bytes(size, '\0');
    unsigned long length = size;
    profile.GetData("ComServer", "Terminals", bytes.data(), length);
    bytes.resize(length);
    // A damaged table reads as an empty one, so FindTerminalProgram goes on to the built-in
    // terminals.
    return ParseTerminalTable(bytes).value_or(std::vector<TerminalEntry>{});
}

}  // namespace host
