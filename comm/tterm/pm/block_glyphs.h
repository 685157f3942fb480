// The code page 437 characters that a PC screen draws edge to edge: the
// single and double box-drawing lines (0xB3-0xDA), the full and half blocks
// (0xDB-0xDF) and the three shades (0xB0-0xB2). A font draws them with gaps
// or misaligned strokes, so the cell view paints them as geometry that meets
// the neighbouring cells exactly.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// Paints c over the whole cell in colour; false (nothing painted) for a
// character the font draws.
bool DrawBlockGlyph(QPainter& painter, const QRect& cell, unsigned char c, const QColor& colour);
