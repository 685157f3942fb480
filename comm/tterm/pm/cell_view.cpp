/*
 * Every paint copies the newest frame into shown_ and draws only from that copy: backgrounds and
 * text row by row, then the cursor, the notice and the scroll position on top. The font fixes the
 * cell size, and from it come all drawing positions, the grid size reported to the owner and the
 * mapping of points to cells. One timer flips a blink phase that blinking cells and the cursor
 * share. Input goes straight to the owner's callbacks.
 */
#include "tterm/pm/cell_view.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "tterm/pm/block_glyphs.h"
#include "tterm/pm/pc_palette.h"
#include "charset/cp437.h"

namespace {

// The phase flips at this interval, so a full on and off cycle takes one second.
constexpr int kBlinkMs = 500;
constexpr unsigned char kBlinkBit = 0x80;

}  // namespace

// Painting counts rows from the top and the selection from the bottom, so the row is turned round:
// in a 25-row frame, row 0 is asked for as 24 and row 24 as 0.
bool CellView::Selected(unsigned row, unsigned column) const {
    return shown_.selection.Contains(static_cast<std::int64_t>(shown_.rows) - 1 - row, column, shown_.columns);
}

// The frame is held by reference and must outlive the view.
CellView::CellView(DisplayFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the area before an opaque paint, so PaintFrame has to fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMouseTracking(true);  // moves without a button, for programs that ask for every move
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(11);
    SetTextFont(font);
    SetNormalColours(7, 0, PcColour(7), PcColour(0));
    blinkTimer_.setInterval(kBlinkMs);
    connect(&blinkTimer_, &QTimer::timeout, this, [this] { Blink(); });
    blinkTimer_.start();
    // update() only schedules a paint; the frame is read later, in paintEvent.
    frame_.SetRepaintRequest([this] { update(); });
}

// Cell size, ascent, raw font and glyph table all derive from the font and are renewed together
// here, so a font change must come through this method.
void CellView::SetTextFont(const QFont& font) {
    font_ = font;
    font_.setKerning(false);
    font_.setStyleStrategy(QFont::NoSubpixelAntialias);
    // The cell is the widest advance of the font's digits and capitals
    // rounded up, so that no glyph reaches into its neighbour.
    const QFontMetricsF metrics(font_);
    qreal advance = 0;
    for (char c : {'M', 'W', '0', '@'}) advance = std::max(advance, metrics.horizontalAdvance(QLatin1Char(c)));
    // The 0.01 keeps rounding noise from costing a pixel: 8.005 gives 8, while 8.2 gives 9. The
    // minimum of 1 protects the divisions by the cell size elsewhere.
    cell_ = QSize(std::max(1, static_cast<int>(std::ceil(advance - 0.01))),
                  std::max(1, static_cast<int>(std::ceil(metrics.height() - 0.01))));
    ascent_ = static_cast<int>(std::round(metrics.ascent()));
    rawFont_ = QRawFont::fromFont(font_);
    // Looked up once per font, so painting only indexes the table. Anything but exactly one glyph
    // is stored as 0, which sends PaintRow to drawText.
    for (unsigned c = 0; c < 256; ++c) {
        const char32_t u = cp437::ToUnicode(static_cast<unsigned char>(c));
        const QList<quint32> indexes = rawFont_.glyphIndexesForString(QString::fromUcs4(&u, 1));
        glyphIndex_[c] = indexes.size() == 1 ? indexes.front() : 0;
    }
    // The grid keeps its rows and columns: the owner sizes the window to
    // them, and the next resize takes the new cells.
    updateGeometry();
    update();
}

QSize CellView::SizeFor(unsigned rows, unsigned columns) const {
    return QSize(static_cast<int>(columns) * cell_.width(), static_cast<int>(rows) * cell_.height());
}

// The larger of the measured grid and the frame wins, with 24 x 80 standing in for a frame that
// has no size yet.
QSize CellView::sizeHint() const {
    return SizeFor(std::max(gridRows_, shown_.rows ? shown_.rows : 24u),
                   std::max(gridColumns_, shown_.columns ? shown_.columns : 80u));
}

// Points outside are clamped, as a drag can leave the view: with 16-pixel cells and a height of
// 400, y = 410 gives 25 and is cut to row 24.
void CellView::CellAt(const QPoint& point, unsigned& row, unsigned& column) const {
    const int rows = std::max(1, height() / cell_.height()), columns = std::max(1, width() / cell_.width());
    row = static_cast<unsigned>(std::clamp(point.y() / cell_.height(), 0, rows - 1));
    column = static_cast<unsigned>(std::clamp(point.x() / cell_.width(), 0, columns - 1));
}

void CellView::SetNormalColours(unsigned foreground, unsigned background, QColor shownForeground,
                                QColor shownBackground) {
    // The masks match the attribute byte: four bits of foreground, three of background.
    normalForeground_ = foreground & 15;
    normalBackground_ = background & 7;
    shownForeground_ = shownForeground;
    shownBackground_ = shownBackground;
    update();
}

void CellView::SetBlockCursor(bool block) {
    blockCursor_ = block;
    update();
}

void CellView::SetNotice(const QString& notice) {
    notice_ = notice;
    update();
}

QColor CellView::Foreground(unsigned index) const {
    return index == normalForeground_ ? shownForeground_ : PcColour(index);
}

QColor CellView::Background(unsigned index) const {
    return index == normalBackground_ ? shownBackground_ : PcColour(index);
}

// Judges by the last painted copy; a single blinking cell is enough to repaint the whole view.
void CellView::Blink() {
    blinkOn_ = !blinkOn_;
    for (const Character& cell : shown_.cells)
        if (cell.attribute & kBlinkBit) return update();
    // Only the cursor blinks: repaint its cell alone.
    if (shown_.cursorShown)
        update(QRect(static_cast<int>(shown_.cursorColumn) * cell_.width(),
                     static_cast<int>(shown_.cursorRow) * cell_.height(), cell_.width(), cell_.height()));
}

void CellView::paintEvent(QPaintEvent* event) {
    frame_.Take(shown_);
    QPainter painter(this);
    PaintFrame(painter, event->rect());
}

// Taking the frame here counts as a repaint: it clears the pending request and the scrolled lines
// and calls the painted notice.
QImage CellView::Render(qreal ratio) {
    frame_.Take(shown_);
    if (ratio <= 0) ratio = devicePixelRatioF();
    // With the ratio set on the image the painter still works in view coordinates: a 640 x 400
    // view at ratio 2 fills 1280 x 800 pixels.
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    PaintFrame(painter, rect());
    return image;
}

void CellView::PaintFrame(QPainter& painter, const QRect& area) {
    painter.fillRect(area, shownBackground_);
    painter.setFont(font_);
    for (unsigned row = 0; row < shown_.rows; ++row) {
        const int y = static_cast<int>(row) * cell_.height();
        // QRect::bottom() is the last pixel inside, hence the uneven comparisons: a row covering
        // 32 to 47 is skipped when the area starts at 48.
        if (y > area.bottom() || y + cell_.height() <= area.top()) continue;
        PaintRow(painter, row);
    }
    PaintCursor(painter);
    PaintNotice(painter);
    PaintScrollPosition(painter);
}

// As tmux shows it: the place in reverse colours at the top right.
void CellView::PaintScrollPosition(QPainter& painter) {
    if (shown_.scrollPosition.isEmpty() || shown_.rows == 0) return;
    // Longer text is cut to the row, so the box cannot start left of the view; 7 characters in 80
    // columns start at column 73.
    const int columns = static_cast<int>(std::min<qsizetype>(shown_.scrollPosition.size(), shown_.columns));
    const QRect box(static_cast<int>(shown_.columns - static_cast<unsigned>(columns)) * cell_.width(), 0,
                    columns * cell_.width(), cell_.height());
    painter.fillRect(box, PcColour(14));
    painter.setPen(PcColour(0));
    for (int i = 0; i < columns; ++i)
        painter.drawText(box.left() + i * cell_.width(), ascent_, shown_.scrollPosition.mid(i, 1));
}

void CellView::PaintNotice(QPainter& painter) {
    // Without the check for no rows, rows - 1 below would wrap round.
    if (notice_.isEmpty() || shown_.rows == 0) return;
    const QRect line(0, static_cast<int>(shown_.rows - 1) * cell_.height(),
                     static_cast<int>(shown_.columns) * cell_.width(), cell_.height());
    painter.fillRect(line, PcColour(7));
    painter.setPen(PcColour(0));
    painter.drawText(line.left(), line.top() + ascent_, notice_.left(static_cast<int>(shown_.columns)));
}

void CellView::PaintRow(QPainter& painter, unsigned row) {
    const int y = static_cast<int>(row) * cell_.height();
    struct Look {
        QColor foreground, background;
        bool hidden;
    };
    auto look = [&](unsigned column) {
        const Character& cell = shown_.At(row, column);
        const unsigned char attribute = cell.attribute;
        // Attribute 0x9E gives foreground 14, background 1 and blinking. Only the glyph is hidden
        // in the off phase; the background stays.
        Look l{Foreground(attribute & 15), Background((attribute >> 4) & 7),
               (attribute & kBlinkBit) && !blinkOn_};
        if (Selected(row, column)) std::swap(l.foreground, l.background);
        return l;
    };
    // Backgrounds in runs of one colour.
    for (unsigned column = 0; column < shown_.columns;) {
        // The first column always matches itself, so each run advances by at least one cell.
        const QColor background = look(column).background;
        const unsigned first = column;
        while (column < shown_.columns && look(column).background == background) ++column;
        painter.fillRect(QRect(static_cast<int>(first) * cell_.width(), y,
                               static_cast<int>(column - first) * cell_.width(), cell_.height()),
                         background);
    }
    // Text: every glyph at its own cell's origin, so the text stays on the
    // grid whatever the font's own advance is. Runs of one colour go out as
    // one glyph run; a character the font lacks is drawn on its own, through
    // the toolkit's font fallback.
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    QColor runColour;
    // Draws the collected glyphs in runColour, so it must run before that colour changes.
    auto flush = [&] {
        if (glyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.setPen(runColour);
        painter.drawGlyphRun(QPointF(0, 0), run);
        glyphs.clear();
        positions.clear();
    };
    for (unsigned column = 0; column < shown_.columns; ++column) {
        const unsigned char c = static_cast<unsigned char>(shown_.At(row, column).character);
        const Look l = look(column);
        // Blank and hidden cells do not end a run, because every glyph carries its own position.
        if (l.hidden || c == ' ' || c == 0) continue;
        const QRect box(static_cast<int>(column) * cell_.width(), y, cell_.width(), cell_.height());
        // Tried before the font, so these characters are painted as geometry even where the font
        // has a glyph.
        if (DrawBlockGlyph(painter, box, c, l.foreground)) continue;
        if (glyphIndex_[c] == 0) {
            painter.setPen(l.foreground);
            const char32_t glyph = cp437::ToUnicode(c);
            painter.drawText(box.left(), y + ascent_, QString::fromUcs4(&glyph, 1));
            continue;
        }
        if (l.foreground != runColour) flush();
        runColour = l.foreground;
        glyphs.append(glyphIndex_[c]);
        positions.append(QPointF(box.left(), y + ascent_));
    }
    flush();
}

void CellView::PaintCursor(QPainter& painter) {
    if (!shown_.cursorShown || shown_.cursorRow >= shown_.rows || shown_.cursorColumn >= shown_.columns)
        return;
    const QRect box(static_cast<int>(shown_.cursorColumn) * cell_.width(),
                    static_cast<int>(shown_.cursorRow) * cell_.height(), cell_.width(), cell_.height());
    // Takes the text colour of the cell below, without the swap a selection makes.
    const QColor colour = Foreground(shown_.At(shown_.cursorRow, shown_.cursorColumn).attribute & 15);
    // Without focus the cursor is a steady outline. drawRect reaches one pixel further right and
    // down than the rectangle's size, hence the -1.
    if (!hasFocus()) {
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        return;
    }
    if (!blinkOn_) return;
    // A 16-pixel cell gets a bar of 2, filling its pixel rows 14 and 15; a block fills all 16.
    const int bar = blockCursor_ ? cell_.height() : std::max(2, cell_.height() / 8);
    painter.fillRect(QRect(box.left(), box.bottom() - bar + 1, box.width(), bar), colour);
}

void CellView::resizeEvent(QResizeEvent*) {
    const unsigned rows = static_cast<unsigned>(std::max(1, height() / cell_.height()));
    const unsigned columns = static_cast<unsigned>(std::max(1, width() / cell_.width()));
    // The owner hears only of a changed cell count: with 8 x 16 cells, growing from 640 x 400 to
    // 645 x 405 stays 25 x 80.
    if (rows == gridRows_ && columns == gridColumns_) return;
    gridRows_ = rows;
    gridColumns_ = columns;
    if (onGridChanged) onGridChanged(rows, columns);
}

// The base handler is not called here or in the mouse handlers below, so an event counts as
// accepted unless the callback ignores it.
void CellView::keyPressEvent(QKeyEvent* event) {
    if (onKey) onKey(event);
}
void CellView::mousePressEvent(QMouseEvent* event) {
    if (onMouse) onMouse(event);
}
void CellView::mouseMoveEvent(QMouseEvent* event) {
    if (onMouse) onMouse(event);
}
void CellView::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouse) onMouse(event);
}
void CellView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onMouse) onMouse(event);
}
void CellView::wheelEvent(QWheelEvent* event) {
    if (onWheel) onWheel(event);
}
void CellView::contextMenuEvent(QContextMenuEvent* event) {
    if (onContextMenu) onContextMenu(event);
}
// Focus decides between the outline and the filled cursor, so both changes repaint.
void CellView::focusInEvent(QFocusEvent*) { update(); }
void CellView::focusOutEvent(QFocusEvent*) { update(); }
