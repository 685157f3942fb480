// Bitmaps and pointers of a module's resources (corelib/resource.h), by handle, for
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

// Pointers and icons (POINTER and ICON resources) live in the same table:
// a pointer handle is a bitmap handle.
HPOINTER LoadPointer(unsigned long module, unsigned short id);
inline bool DestroyPointer(HPOINTER pointer) { return DeleteBitmap(pointer); }

}  // namespace winlib
