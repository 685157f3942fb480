// Bitmaps of a module's resources (corelib/resource.h), by handle, for
// drawing and for bitmap buttons. Any image format Qt reads (BMP, PNG, ...).
#pragma once

#include "window/types.h"

class QPixmap;

namespace winlib {

// Loads bitmap `id` of `module` (0: the program), scaled to cx x cy when
// both are given. 0 when it is missing or no image.
HBITMAP LoadBitmap(unsigned long module, unsigned short id, long cx = 0, long cy = 0);
bool DeleteBitmap(HBITMAP bitmap);
// Null for an unknown handle. GUI thread only.
const QPixmap* BitmapPixmap(HBITMAP bitmap);

}  // namespace winlib
