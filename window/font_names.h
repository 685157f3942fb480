// Presentation-parameter font names ("points.face[.Bold][.Italic]", e.g.
// "7.Courier", "8.Helv", "10.Tms Rmn") onto the fonts a Debian desktop has:
//
//   Courier, Courier New                 -> Nimbus Mono PS (then DejaVu Sans Mono)
//   Helv, Helvetica, Arial               -> Nimbus Sans    (then DejaVu Sans)
//   Tms Rmn, Times New Roman, Times      -> Nimbus Roman   (then DejaVu Serif)
//   System Proportional, WarpSans        -> DejaVu Sans
//   System Monospaced, System VIO        -> DejaVu Sans Mono
//
// Any other face is asked for by its name and left to fontconfig. A name
// without a leading size gets 10 points.
#pragma once

#include <QFont>

namespace winlib {

QFont FontFromPresParam(const char* pointsDotFace);

}  // namespace winlib
