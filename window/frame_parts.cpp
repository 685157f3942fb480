#include "window/frame_parts.h"

#include "corelib/resource.h"
#include "window/accelerators.h"
#include "window/dispatcher.h"
#include "window/menu_builder.h"
#include "window/window_table.h"

#include <QApplication>
#include <QIcon>
#include <QLayout>
#include <QMenuBar>
#include <QPixmap>

namespace winlib {
namespace {

// The suite's icon, where the application has one, is every window's: a
// module's own icon is a 16-pixel picture, shown only without it.
bool AddIcon(HWND frame, unsigned long module, unsigned long id) {
    if (!QApplication::windowIcon().availableSizes().isEmpty()) return true;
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

bool AddFrameParts(HWND frame, const FrameSpec& params) {
    return OnGui([&] {
        // An icon is decoration: a missing one leaves the platform's.
        if (params.frameFlags & FCF_ICON) AddIcon(frame, params.module, params.resourceId);
        if (params.frameFlags & FCF_MENU) {
            HWND bar =
                LoadMenuBar(frame, params.module, params.menuId != 0 ? params.menuId : params.resourceId);
            if (bar == 0) return false;
            WindowRecord* record = FindWindow(bar);
            record->id = FID_MENU;
            record->placed = false;
            WidgetOf(frame)->layout()->setMenuBar(record->widget);
            record->widget->show();
        }
        if (params.frameFlags & FCF_ACCELTABLE) {
            HACCEL table = LoadAccelTable(params.module, params.resourceId);
            if (table == 0 || !SetAccelTable(frame, table)) return false;
        }
        return true;
    });
}

}  // namespace winlib
