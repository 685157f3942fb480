/*
 * Turns MENU templates into Qt menus and links them to the window messages. MakeMenuWindow creates
 * the window, whose widget comes from MakeMenu, and AddItems fills it recursively, storing each
 * item's id on its QAction. FindItem uses those ids to serve the attribute messages, preselection
 * and conditional cascades. A chosen item posts WM_COMMAND to the owner recorded at that moment,
 * and a popup that hides posts WM_MENUEND. The work on widgets goes through OnGui or through
 * messages.
 */
#include "window/menu.h"

#include "corelib/resource.h"
#include "window/controls.h"
#include "window/dispatcher.h"
#include "window/menu_builder.h"
#include "window/mnemonic_text.h"
#include "window/resource_names.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <cstring>

namespace winlib {
namespace {

// Name of the QAction property that holds the item id; MakeItem writes it and FindItem reads it.
const char* const kIdProperty = "winlib.menu.id";
// Set by MakeMenuWindow to tell MakeMenu to build a menu bar instead of a popup.
constexpr unsigned long MS_ACTIONBAR = 0x0001;

// Commands go to the owner when a menu item is chosen.
void AddItems(QWidget* menu, const corelib::ResourceItem& tree, HWND window);

// Builds one action from a template line, with its whole submenu if it has one. The menu passed in
// becomes the Qt parent, so it deletes the action or submenu with itself.
QAction* MakeItem(QWidget* menu, const corelib::ResourceItem& item, HWND window) {
    const char* text = item.Text(0);
    // The word counts as a separator just when it stands alone: an item with the text "SEPARATOR"
    // and an id has two arguments and stays an ordinary item.
    bool separator =
        text != nullptr && std::strcmp(text, "SEPARATOR") == 0 && !item.IsNumber(0) && item.ArgCount() == 1;
    long style = TemplateNumber(item, 2);
    if (separator || (style & MIS_SEPARATOR)) {
        // Separators return before an id is stored.
        auto* action = new QAction(menu);
        action->setSeparator(true);
        return action;
    }
    long id = TemplateNumber(item, 1);
    long attributes = TemplateNumber(item, 3);
    QAction* action = nullptr;
    // Either the keyword or the style bit makes a submenu. Its own action gets the id below, so
    // the entry can be disabled or found like an item.
    if (std::strcmp(item.Keyword(), "SUBMENU") == 0 || (style & MIS_SUBMENU)) {
        auto* submenu = new QMenu(MnemonicText(text), menu);
        AddItems(submenu, item, window);
        action = submenu->menuAction();
    } else {
        action = new QAction(MnemonicText(text), menu);
        // The owner is looked up when the item is chosen, because PopupMenu may have changed it
        // since the menu was built. The message is posted, so the handler runs after Qt has
        // finished with the click.
        QObject::connect(action, &QAction::triggered, action, [window, id] {
            if (WindowRecord* record = FindWindow(window))
                PostMsg(record->owner, WM_COMMAND, MakeParam(static_cast<int>(id), 0),
                        MakeParam(CMDSRC_MENU, 1));
        });
    }
    action->setProperty(kIdProperty, static_cast<int>(id));
    // An item that starts unchecked ends up not checkable, so Qt does not put a mark on it when it
    // is chosen.
    action->setCheckable(true);
    action->setChecked(attributes & MIA_CHECKED);
    if (!(attributes & MIA_CHECKED)) action->setCheckable(false);
    action->setEnabled(!(attributes & MIA_DISABLED));
    return action;
}

void AddItems(QWidget* menu, const corelib::ResourceItem& tree, HWND window) {
    for (unsigned i = 0; i < tree.ChildCount(); ++i) menu->addAction(MakeItem(menu, tree.Child(i), window));
}

// Searches depth first and tests an entry before its submenu, so the first match wins when an id
// occurs twice.
QAction* FindItem(QWidget* menu, int id) {
    for (QAction* action : menu->actions()) {
        // A separator has no id property and reads as 0, so it must be excluded or a search for id
        // 0 could return it.
        if (action->property(kIdProperty).toInt() == id && !action->isSeparator()) return action;
        if (QMenu* submenu = action->menu())
            if (QAction* found = FindItem(submenu, id)) return found;
    }
    return nullptr;
}

// Answers the two attribute messages and leaves the rest to PlainDefault. The upper half of mp1 is
// not read: submenus are searched in either case.
MRESULT MenuProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    QWidget* menu = record != nullptr ? record->widget.data() : nullptr;
    if (menu == nullptr || (msg != MM_SETITEMATTR && msg != MM_QUERYITEMATTR))
        return PlainDefault(window, msg, mp1, mp2);
    QAction* item = FindItem(menu, LowUShort(mp1));
    // For a query, 0 also means that no asked bit is set, so a missing item reads as unchecked and
    // enabled.
    if (item == nullptr) return 0;
    // Setting packs mask and value into the halves of mp2, while a query passes the mask alone.
    unsigned short mask = msg == MM_SETITEMATTR ? LowUShort(mp2) : static_cast<unsigned short>(mp2);
    if (msg == MM_QUERYITEMATTR) {
        MRESULT bits = 0;
        if (item->isChecked()) bits |= MIA_CHECKED;
        if (!item->isEnabled()) bits |= MIA_DISABLED;
        return bits & mask;
    }
    unsigned short value = HighUShort(mp2);
    // Bits outside the mask stay as they are. Mask 0x2000 with value 0x2000 checks the item; mask
    // 0x4000 with value 0 enables it and leaves its check mark alone.
    if (mask & MIA_CHECKED) {
        item->setCheckable(value & MIA_CHECKED);
        item->setChecked(value & MIA_CHECKED);
    }
    if (mask & MIA_DISABLED) item->setEnabled(!(value & MIA_DISABLED));
    return 1;
}

// A click on a conditional cascade's entry in the menu that holds it
// chooses the cascade's default item.
class CascadeClick : public QObject {
public:
    // The holder is the Qt parent, so the filter lives as long as the menu it watches.
    CascadeClick(QMenu* holder, QAction* cascade, QAction* choice)
        : QObject(holder), holder_(holder), cascade_(cascade), choice_(choice) {
        holder->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Returning false leaves the event to the menu, so other entries and disabled ones behave
        // as usual.
        if (holder_->actionAt(at) != cascade_ || !cascade_->isEnabled() || !choice_->isEnabled())
            return false;
        // Triggering before the popups close posts WM_COMMAND ahead of their WM_MENUEND.
        choice_->trigger();
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        return true;
    }

private:
    QMenu* holder_;
    QAction* cascade_;
    QAction* choice_;
};

// The template of `module`, or an invalid item.
corelib::ResourceItem MenuTemplate(unsigned long module, unsigned long id) {
    const void* data = nullptr;
    unsigned long size = 0;
    // The id is cut to 16 bits for the lookup, and a non-zero result means failure.
    if (corelib::GetResource(module, corelib::RT_MENU, static_cast<unsigned short>(id), &data, &size) != 0)
        return {};
    return corelib::ResourceItem(data, size);
}

HWND MakeMenuWindow(HWND owner, unsigned long id, const corelib::ResourceItem& tree, bool bar) {
    HWND window = CreateWindow(
        {.parent = owner, .className = WC_MENU, .style = bar ? MS_ACTIONBAR : 0UL, .owner = owner, .id = id});
    if (window == 0) return 0;
    QWidget* menu = WidgetOf(window);
    AddItems(menu, tree, window);
    // The cast fails for a menu bar, so WM_MENUEND comes from popups alone.
    if (auto* popup = qobject_cast<QMenu*>(menu))
        QObject::connect(popup, &QMenu::aboutToHide, popup, [window, id] {
            if (WindowRecord* self = FindWindow(window))
                PostMsg(self->owner, WM_MENUEND, MakeParam(static_cast<int>(id), 0), MPARAM(window));
        });
    return window;
}

QWidget* MakeMenu(WindowRecord& record, QWidget* parent) {
    if (record.style & MS_ACTIONBAR) return new QMenuBar(parent);
    return new QMenu(parent);
}

}  // namespace

void RegisterMenuClass() {
    AddClass(
        {.name = WC_MENU, .procedure = MenuProcedure, .makeWidget = MakeMenu, .defaultProcedure = nullptr});
}

HWND LoadMenu(HWND owner, unsigned long module, unsigned long id) {
    corelib::ResourceItem tree = MenuTemplate(module, id);
    if (!tree.Valid()) return 0;
    // The owner must exist, as it becomes both parent and owner of the menu window.
    return OnGui([&] { return FindWindow(owner) ? MakeMenuWindow(owner, id, tree, false) : HWND(0); });
}

HWND LoadMenuBar(HWND frame, unsigned long module, unsigned long id) {
    corelib::ResourceItem tree = MenuTemplate(module, id);
    if (!tree.Valid()) return 0;
    return OnGui([&] { return MakeMenuWindow(frame, id, tree, true); });
}

bool PopupMenu(HWND parent, HWND owner, HWND menu, long x, long y, unsigned long itemId,
               unsigned long flags) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(menu);
        auto* popup = record != nullptr ? qobject_cast<QMenu*>(record->widget.data()) : nullptr;
        if (popup == nullptr) return false;
        // The new owner stays in the record after the popup closes; passing 0 keeps the present
        // one.
        if (owner != 0) record->owner = owner;
        Point at{x, y};
        if (!MapWindowPoints(parent, HWND_DESKTOP, &at, 1)) return false;
        // Window coordinates count y upwards from the bottom, Qt's downwards from the top. With a
        // height of 1080, y = 0 becomes 1079 and y = 1079 becomes 0.
        QPoint global(static_cast<int>(at.x), static_cast<int>(HeightOf(nullptr) - 1 - at.y));
        // Qt opens the menu with the preselected item at the given point; an unknown id gives null
        // and the menu opens normally.
        QAction* preselect = (flags & PU_SELECTITEM) ? FindItem(popup, static_cast<int>(itemId)) : nullptr;
        popup->popup(global, preselect);
        return true;
    });
}

bool SetConditionalCascade(HWND menu, unsigned short submenuId, unsigned short defaultId) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(menu);
        QWidget* widget = record != nullptr ? record->widget.data() : nullptr;
        // Each lookup passes a null on to the next, so one test of choice covers a missing menu,
        // entry, submenu or item.
        QAction* cascade = widget != nullptr ? FindItem(widget, submenuId) : nullptr;
        QMenu* submenu = cascade != nullptr ? cascade->menu() : nullptr;
        QAction* choice = submenu != nullptr ? FindItem(submenu, defaultId) : nullptr;
        if (choice == nullptr) return false;
        submenu->setDefaultAction(choice);
        // The click arrives at the menu that shows the entry, not at the submenu, so the filter
        // goes on the holder.
        for (QObject* holder : cascade->associatedObjects())
            if (auto* holding = qobject_cast<QMenu*>(holder); holding != nullptr && holding != submenu)
                new CascadeClick(holding, cascade, choice);
        return true;
    });
}

bool SetMenuItemChecked(HWND menu, unsigned short id, bool checked) {
    return SendMsg(menu, MM_SETITEMATTR, MakeParam(id, 1),
                   MakeParam(MIA_CHECKED, checked ? MIA_CHECKED : 0)) != 0;
}

bool IsMenuItemChecked(HWND menu, unsigned short id) {
    return SendMsg(menu, MM_QUERYITEMATTR, MakeParam(id, 1), MIA_CHECKED) != 0;
}

bool EnableMenuItem(HWND menu, unsigned short id, bool enabled) {
    // The attribute means disabled, so enabling sends a value of 0 under the mask.
    return SendMsg(menu, MM_SETITEMATTR, MakeParam(id, 1),
                   MakeParam(MIA_DISABLED, enabled ? 0 : MIA_DISABLED)) != 0;
}

}  // namespace winlib
