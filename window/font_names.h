// Presentation-parameter font names ("points.face[.Bold][.Italic]", e.g.
// "7.Courier", "8.Helv", "10.Tms Rmn") onto the desktop's fonts. All window
// text is in one font: a proportional face (Helv, Tms Rmn, System
// Proportional, any face not known here) is the desktop's own font at its
// size, a fixed-pitch one (Courier, System Monospaced, System VIO) the
// desktop's fixed font at that size. The template's size is not used: a
// 7-point face on a 10-point desktop could not be read. Bold and italic are
// kept.
#pragma once

#include <QFont>

namespace winlib {

QFont FontFromPresParam(const char* pointsDotFace);

}  // namespace winlib
