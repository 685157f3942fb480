/*
 * Decodes image resources into pixmaps and keeps them in one table by handle, bitmaps and pointers
 * alike. The table owns each pixmap until DeleteBitmap erases it, so a pointer from BitmapPixmap
 * must not be used after that. Loading and deleting go through OnGui, while BitmapPixmap reads the
 * table directly and relies on its caller being on the GUI thread.
 */
#include "window/bitmaps.h"

#include "corelib/resource.h"
#include "window/dispatcher.h"

#include <QPixmap>

#include <map>
#include <memory>

namespace winlib {
namespace {

std::map<HBITMAP, std::unique_ptr<QPixmap>>& Bitmaps() {
    static std::map<HBITMAP, std::unique_ptr<QPixmap>> bitmaps;
    return bitmaps;
}

HBITMAP nextBitmap = 1;

HBITMAP LoadImage(unsigned long module, unsigned short type, unsigned short id, long cx, long cy) {
    const void* data = nullptr;
    unsigned long size = 0;
    if (corelib::GetResource(module, type, id, &data, &size) != 0) return 0;
    return OnGui([&]() -> HBITMAP {
        auto pixmap = std::make_unique<QPixmap>();
        if (!pixmap->loadFromData(static_cast<const uchar*>(data), static_cast<uint>(size))) return 0;
        // Both sizes must be positive, or the image keeps its own. The aspect ratio is not kept:
        // an image of 100 x 50 loaded with 32 x 32 becomes 32 x 32.
        if (cx > 0 && cy > 0)
            *pixmap = pixmap->scaled(static_cast<int>(cx), static_cast<int>(cy), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        HBITMAP handle = nextBitmap++;
        Bitmaps()[handle] = std::move(pixmap);
        return handle;
    });
}

}  // namespace

HBITMAP LoadBitmap(unsigned long module, unsigned short id, long cx, long cy) {
    return LoadImage(module, corelib::RT_BITMAP, id, cx, cy);
}

HPOINTER LoadPointer(unsigned long module, unsigned short id) {
    return LoadImage(module, corelib::RT_POINTER, id, 0, 0);
}

bool DeleteBitmap(HBITMAP bitmap) {
    return OnGui([&] { return Bitmaps().erase(bitmap) != 0; });
}

const QPixmap* BitmapPixmap(HBITMAP bitmap) {
    auto found = Bitmaps().find(bitmap);
    return found == Bitmaps().end() ? nullptr : found->second.get();
}

}  // namespace winlib
