/*
 * Translates a Qt drop event into the DragInfo that windows receive.
 */
#include "window/drag_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <filesystem>

namespace winlib {

DragInfo DragInfoOf(const QDropEvent* event, const QWidget* widget) {
    DragInfo info;
    QPointF at = event->position();
    // Qt counts y from the top, the framework from the bottom: in a widget 100 high, 0 becomes 99
    // and 99 becomes 0.
    info.pointer = {static_cast<long>(at.x()), static_cast<long>(widget->height() - 1 - at.y())};
    if (event->proposedAction() == Qt::MoveAction) info.operation = DO_MOVE;
    if (event->proposedAction() == Qt::LinkAction) info.operation = DO_LINK;
    const QMimeData* data = event->mimeData();
    if (data == nullptr) return info;
    for (const QUrl& url : data->urls()) {
        DragItem item;
        if (url.isLocalFile()) {
            std::filesystem::path path(url.toLocalFile().toStdString());
            item.isFile = true;
            item.container = path.parent_path().string();
            // FullPath joins folder and name directly, so the folder needs its slash: "/tmp/a.txt"
            // splits into "/tmp/" and "a.txt", while the root folder already ends in one.
            if (item.container.empty() || item.container.back() != '/') item.container += '/';
            item.source = path.filename().string();
        } else {
            item.source = url.toString().toStdString();
        }
        info.items.push_back(std::move(item));
    }
    return info;
}

}  // namespace winlib
