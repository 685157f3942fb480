#include "window/frame_parts.h"

#include "corelib/resource.h"
#include "window/dispatcher.h"
#include "window/window_table.h"

#include <QIcon>
#include <QPixmap>

namespace winlib {
namespace {

bool AddIcon(HWND frame, unsigned long module, unsigned long id) {
    const void* data = nullptr;
    unsigned long size = 0;
    if (corelib::GetResource(module, corelib::RT_POINTER, static_cast<unsigned short>(id), &data, &size) != 0)
        return false;
    QPixmap pixmap;
    if (!pixmap.loadFromData(static_cast<const uchar*>(data), static_cast<uint>(size))) return false;
    WidgetOf(frame)->setWindowIcon(QIcon(pixmap));
    return true;
}

}  // namespace

bool AddFrameParts(HWND frame, const FrameSpec& spec) {
    return OnGui([&] {
        // An icon is decoration: a missing one leaves the platform's.
        if (spec.frameFlags & FCF_ICON) AddIcon(frame, spec.module, spec.resourceId);
        return true;
    });
}

}  // namespace winlib
