#include "tterm/pm/block_glyphs.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

enum Arm { Up, Down, Left, Right };
constexpr Arm kOpposite[4] = {Down, Up, Right, Left};

// The weight of each arm from the centre to an edge: 0 none, 1 single, 2 double.
struct Box {
    unsigned char arms[4];  // Up, Down, Left, Right
};

// 0xB3 to 0xDA in order.
constexpr Box kBoxes[] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};
constexpr unsigned char kFirstBox = 0xB3;
constexpr unsigned char kLastBox = 0xDA;

// The two arms across arm a.
void Across(Arm a, Arm& first, Arm& second) {
    if (a == Up || a == Down) {
        first = Left, second = Right;
    } else {
        first = Up, second = Down;
    }
}

// Where a stroke of arm a starts, as a distance from the centre towards a's
// edge (negative: beyond the centre), so that it meets the lines across it
// the way a PC font joins them. side is the arm across on whose side the
// stroke runs (for a double arm), or a itself for the single stroke.
int StrokeStart(const Box& box, Arm a, Arm side, int gap) {
    Arm first, second;
    Across(a, first, second);
    const bool opposite = box.arms[kOpposite[a]] != 0;
    if (side == a) {  // a single stroke on the centre line
        const bool bothAcross = box.arms[first] && box.arms[second];
        const int acrossWeight = std::max(box.arms[first], box.arms[second]);
        if (acrossWeight < 2) return 0;
        if (bothAcross) return gap;  // stops at the nearer of the two lines across
        return opposite ? 0 : -gap;  // a corner reaches the far line
    }
    const Arm other = side == first ? second : first;
    if (box.arms[side]) return box.arms[side] == 2 ? gap : 0;
    if (opposite) return 0;
    if (box.arms[other]) return box.arms[other] == 2 ? -gap : 0;
    return 0;
}

// One stroke of width `width` along arm a, offset across it by `offset`,
// from `start` (see StrokeStart) to the cell's edge.
QRect Stroke(const QRect& cell, Arm a, int offset, int start, int width) {
    const int cx = cell.left() + cell.width() / 2;
    const int cy = cell.top() + cell.height() / 2;
    const int half = width / 2;
    switch (a) {
        case Up: {
            int bottom = cy - start + half;
            return QRect(QPoint(cx + offset - half, cell.top()),
                         QPoint(cx + offset - half + width - 1, bottom));
        }
        case Down: {
            int top = cy + start - half;
            return QRect(QPoint(cx + offset - half, top),
                         QPoint(cx + offset - half + width - 1, cell.bottom()));
        }
        case Left: {
            int right = cx - start + half;
            return QRect(QPoint(cell.left(), cy + offset - half),
                         QPoint(right, cy + offset - half + width - 1));
        }
        case Right: {
            int left = cx + start - half;
            return QRect(QPoint(left, cy + offset - half),
                         QPoint(cell.right(), cy + offset - half + width - 1));
        }
    }
    return {};
}

void DrawBox(QPainter& painter, const QRect& cell, const Box& box, const QColor& colour) {
    const int width = std::max(1, cell.height() / 16);
    const int gap = std::max(width + 1, cell.width() / 5);
    for (Arm a : {Up, Down, Left, Right}) {
        if (box.arms[a] == 0) continue;
        if (box.arms[a] == 1) {
            painter.fillRect(Stroke(cell, a, 0, StrokeStart(box, a, a, gap), width), colour);
            continue;
        }
        Arm first, second;
        Across(a, first, second);
        painter.fillRect(Stroke(cell, a, -gap, StrokeStart(box, a, first, gap), width), colour);
        painter.fillRect(Stroke(cell, a, gap, StrokeStart(box, a, second, gap), width), colour);
    }
}

// A shade as a 2 x 2 tile repeated from the view's origin, so neighbouring
// cells continue one pattern: one dot in four, every other dot, three in four.
void DrawShade(QPainter& painter, const QRect& cell, int level, const QColor& colour) {
    QImage tile(2, 2, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    const bool dots[3][4] = {
        {true, false, false, false}, {true, false, false, true}, {true, true, true, false}};
    for (int i = 0; i < 4; ++i)
        if (dots[level][i]) tile.setPixelColor(i % 2, i / 2, colour);
    QBrush brush(tile);
    painter.setBrushOrigin(0, 0);
    painter.fillRect(cell, brush);
}

}  // namespace

bool DrawBlockGlyph(QPainter& painter, const QRect& cell, unsigned char c, const QColor& colour) {
    if (c >= kFirstBox && c <= kLastBox) {
        DrawBox(painter, cell, kBoxes[c - kFirstBox], colour);
        return true;
    }
    const int halfHeight = cell.height() / 2;
    const int halfWidth = cell.width() / 2;
    switch (c) {
        case 0xB0:
        case 0xB1:
        case 0xB2:
            DrawShade(painter, cell, c - 0xB0, colour);
            return true;
        case 0xDB:  // full block
            painter.fillRect(cell, colour);
            return true;
        case 0xDC:  // lower half
            painter.fillRect(cell.adjusted(0, halfHeight, 0, 0), colour);
            return true;
        case 0xDD:  // left half
            painter.fillRect(QRect(cell.left(), cell.top(), halfWidth, cell.height()), colour);
            return true;
        case 0xDE:  // right half
            painter.fillRect(cell.adjusted(halfWidth, 0, 0, 0), colour);
            return true;
        case 0xDF:  // upper half
            painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), halfHeight), colour);
            return true;
        default:
            return false;
    }
}
