// Stream -> screen test fixture for the emulations: a model-only terminal of
// any emulation class, byte feeding in chosen chunks, and the screen read back
// as text lines, attributes and the cursor in 1-based line/column terms.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tterm/emulation/terminal.h"

namespace screen_fixture {

// Feeds bytes to a chunk walker `walk(unsigned char* chunk, unsigned length)`,
// cut at the given offsets so that sequences can be split across reads.
template <class Walk>
void FeedInChunks(Walk&& walk, std::string_view bytes, const std::vector<std::size_t>& cuts = {}) {
    std::string copy(bytes);
    std::size_t start = 0;
    std::vector<std::size_t> ends(cuts);
    ends.push_back(copy.size());
    for (std::size_t end : ends) {
        if (end < start || end > copy.size()) continue;
        if (end > start)
            walk(reinterpret_cast<unsigned char*>(copy.data() + start), static_cast<unsigned>(end - start));
        start = end;
    }
}

// A Terminal of its own (drawing-free screen operations) with the emulation
// driving it. Emulation must take (Terminal&, int mode); it is built in mode
// 0 unless told otherwise, so it makes no pipe and no thread of its own.
template <class Emulation>
class ModelTerminal : public Terminal, public Emulation {
public:
    ModelTerminal(ScreenSize visibleSize, ScreenSize totalSize, unsigned history = 0, int mode = 0)
        : Terminal(visibleSize, totalSize, history), Emulation(static_cast<Terminal&>(*this), mode) {}
    using Terminal::GetTermName;
    using Terminal::Receive;

    // Feeds the block writer of the VT100 family (WriteBlock), cut at the
    // given offsets.
    void Feed(std::string_view bytes, const std::vector<std::size_t>& cuts = {}) {
        FeedInChunks([this](unsigned char* b, unsigned n) { this->WriteBlock(b, n); }, bytes, cuts);
    }
};

// A terminal of class T, built from its size, after the bytes it was fed.
template <class T>
std::unique_ptr<T> Play(std::string_view bytes, ScreenSize size, const std::vector<std::size_t>& cuts = {}) {
    auto t = std::make_unique<T>(size);
    t->Feed(bytes, cuts);
    return t;
}

// Line `line` of the buffer (1 = top), trailing blanks removed.
inline std::string Line(const Terminal& t, unsigned line) {
    std::string text;
    const Character* row = t.Row(t.Total().row - line);
    if (line < 1 || row == nullptr) return text;
    for (unsigned c = 0; c < t.Total().column; ++c) text += row[c].character;
    return text.erase(text.find_last_not_of(' ') + 1);
}

// Every line, top first.
inline std::vector<std::string> Lines(const Terminal& t) {
    std::vector<std::string> lines;
    for (unsigned line = 1; line <= t.Total().row; ++line) lines.push_back(Line(t, line));
    return lines;
}

// Attribute of the cell at 1-based line and column.
inline unsigned Attribute(const Terminal& t, unsigned line, unsigned column) {
    return t.CellAt(t.Total().row - line, column - 1).attribute;
}

struct Position {
    unsigned line;
    unsigned column;
    bool operator==(const Position&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Position& p) {
    return os << "(line " << p.line << ", column " << p.column << ")";
}

// One stream -> screen case: the bytes, the whole screen they leave (top
// first) and the cursor.
struct ScreenCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    Position cursor;
};

// A case's name as a test name: letters and digits kept, anything else '_'.
// The cursor as 1-based line (from the top) and column.
inline Position Cursor(const Terminal& t) { return {t.Total().row - t.Cursor().row, t.Cursor().column + 1}; }

// Puts the cursor at 1-based line and column through the model.
inline void PlaceCursor(Terminal& t, unsigned line, unsigned column) {
    t.MoveCursor(t.Total().row - line, column - 1);
}

}  // namespace screen_fixture
