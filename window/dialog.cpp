/*
 * Builds dialog windows from DIALOG templates and runs them modally. BuildDialog reads the
 * template, creates a hidden window and its controls, adds the keys, installs the caller's
 * procedure and sends WM_INITDLG before the window may show. ProcessDialog runs a nested event
 * loop, which DismissDialog or the destruction of the window ends. They meet in the Modal map,
 * keyed by dialog handle, which carries the loop and the result. Building, running and dismissing
 * go through OnGui, so that widgets and map are touched on the GUI thread.
 */
#include "window/dialog.h"

#include "corelib/resource.h"
#include "window/container.h"
#include "window/controls.h"
#include "window/dialog_template.h"
#include "window/dispatcher.h"
#include "window/font_names.h"
#include "window/message_queue.h"
#include "window/resource_names.h"
#include "window/styles.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QShortcut>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

namespace winlib {
namespace {

const char* const kDialogClass = "#dialog";

// What a running modal loop shares with the code that ends it. The result starts as DID_CANCEL,
// which is what ProcessDialog returns if the window is destroyed without being dismissed. The loop
// pointer refers to a local of ProcessDialog and is cleared by whoever ends the loop.
struct ModalState {
    QEventLoop* loop = nullptr;
    unsigned long result = DID_CANCEL;
    bool dismissed = false;
};

std::map<HWND, ModalState>& Modal() {
    static std::map<HWND, ModalState> modal;
    return modal;
}

// Tells a font argument from a style argument: "8.Helv" starts with a digit and has a dot, while a
// plain number such as "10" has no dot and counts as a style.
bool IsFontName(const char* text) {
    return text != nullptr && std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::strchr(text, '.') != nullptr;
}

// Turns the symbolic names templates use into registered class names, "WC_BUTTON" into "#3" for
// example. Other names pass through unchanged, and AddControl then checks whether such a class
// exists.
const char* ClassName(const char* name) {
    static const std::map<std::string, const char*> standard{
        {"WC_FRAME", WC_FRAME},           {"WC_BUTTON", WC_BUTTON},   {"WC_STATIC", WC_STATIC},
        {"WC_ENTRYFIELD", WC_ENTRYFIELD}, {"WC_LISTBOX", WC_LISTBOX}, {"WC_SLIDER", WC_SLIDER},
        {"WC_CONTAINER", WC_CONTAINER},
    };
    if (name == nullptr) return nullptr;
    auto found = standard.find(name);
    return found != standard.end() ? found->second : name;
}

// Dialog units of a font: a quarter of the average character width, an
// eighth of the character height.
struct Units {
    double x, y;
    // Adding 0.5 before the cast rounds positive values to the nearest pixel: with characters 7
    // pixels wide on average x is 1.75, so 10 units give 17.5 and become 18.
    long X(long n) const { return static_cast<long>(n * x + 0.5); }
    long Y(long n) const { return static_cast<long>(n * y + 0.5); }
};

HWND FirstFocusable(HWND dialog) {
    for (HWND child : ChildrenOf(dialog)) {
        QWidget* widget = WidgetOf(child);
        if (widget != nullptr && widget->focusPolicy() != Qt::NoFocus && widget->isEnabled()) return child;
    }
    return 0;
}

// Clicks the first enabled push button that carries BS_DEFAULT. The mask isolates the button's
// kind, so a check box with the same flag is passed over; without a match Enter does nothing.
void ClickDefaultButton(HWND dialog) {
    for (HWND child : ChildrenOf(dialog)) {
        WindowRecord* record = FindWindow(child);
        if (record->windowClass->name == WC_BUTTON && (record->style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON &&
            (record->style & BS_DEFAULT) && record->widget && record->widget->isEnabled()) {
            SendMsg(child, BM_CLICK);
            return;
        }
    }
}

void AddKeys(HWND dialog, QWidget* widget) {
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), widget);
    QObject::connect(cancel, &QShortcut::activated, cancel, [dialog] {
        // Escape takes the same way as a cancel command, so the dialog's own procedure sees it
        // first and may refuse. It is posted, so the dialog is not dismissed from inside the
        // shortcut's signal.
        PostMsg(dialog, WM_COMMAND, MakeParam(DID_CANCEL, 0), MakeParam(CMDSRC_OTHER, 0));
    });
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), widget);
        QObject::connect(enter, &QShortcut::activated, enter, [dialog] { ClickDefaultButton(dialog); });
    }
}

// Makes one control from a CONTROL item, whose arguments are text, id, x, y, cx, cy, class, style
// and an optional font. Positions and sizes use the dialog's units even if the control has its own
// font. False makes BuildDialog give up the whole dialog.
bool AddControl(HWND dialog, const corelib::ResourceItem& item, const Units& units) {
    const char* className = ClassName(item.Text(6));
    if (std::strcmp(item.Keyword(), "CONTROL") != 0 || className == nullptr ||
        FindClass(className) == nullptr) {
        std::fprintf(stderr, "dialog template: item %s of class %s cannot be made\n", item.Keyword(),
                     className != nullptr ? className : "(none)");
        return false;
    }
    HWND control = CreateWindow({.parent = dialog,
                                 .className = className,
                                 .text = item.Text(0) != nullptr ? item.Text(0) : "",
                                 .style = static_cast<unsigned long>(TemplateNumber(item, 7)) | WS_VISIBLE,
                                 .x = units.X(TemplateNumber(item, 2)),
                                 .y = units.Y(TemplateNumber(item, 3)),
                                 .cx = units.X(TemplateNumber(item, 4)),
                                 .cy = units.Y(TemplateNumber(item, 5)),
                                 .owner = dialog,
                                 .id = static_cast<unsigned long>(TemplateNumber(item, 1))});
    if (control == 0) return false;
    if (IsFontName(item.Text(8))) SetPresParamFont(control, item.Text(8));
    return true;
}

void RegisterDialogClass() {
    if (FindClass(kDialogClass) == nullptr)
        AddClass({.name = kDialogClass,
                  .procedure = DefWindowProc,
                  .makeWidget = {},
                  .defaultProcedure = DefDialogProc});
}

}  // namespace

HWND BuildDialog(HWND parent, HWND owner, WindowProc procedure, unsigned long module, unsigned long id,
                 void* createParams, const std::function<void(HWND)>& beforeInit) {
    const void* data = nullptr;
    unsigned long size = 0;
    if (corelib::GetResource(module, corelib::RT_DIALOG, static_cast<unsigned short>(id), &data, &size) != 0)
        return 0;
    corelib::ResourceItem tree(data, size);
    // Title, x, y, cx and cy are required, and a number in place of the title marks the template
    // as damaged.
    if (!tree.Valid() || tree.ArgCount() < 5 || tree.IsNumber(0)) {
        std::fprintf(stderr, "dialog template %lu is damaged\n", id);
        return 0;
    }
    // The dialog belongs to the caller's queue, as a window it made itself
    // would: a quit posted to it ends the caller's loop.
    MessageQueue* callerQueue = MessageQueue::Current();
    return OnGui([&]() -> HWND {
        RegisterDialogClass();
        const char* fontName = "8.Helv";
        unsigned long style = 0;
        // Fonts and styles may follow the size in any order: style values are combined with OR,
        // while the last font wins.
        for (unsigned i = 5; i < tree.ArgCount(); ++i) {
            if (IsFontName(tree.Text(i)))
                fontName = tree.Text(i);
            else
                style |= static_cast<unsigned long>(TemplateNumber(tree, i));
        }
        QFont font = FontFromPresParam(fontName);
        QFontMetrics metrics(font);
        // Characters averaging 8 pixels in width and 16 in height give 2 pixels per unit both
        // ways, so a template size of 200 by 100 becomes 400 by 200 pixels.
        Units units{metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
        HWND dialog = CreateWindow({.parent = parent,
                                    .className = kDialogClass,
                                    .text = tree.Text(0),
                                    .style = style & ~WS_VISIBLE,
                                    .x = units.X(TemplateNumber(tree, 1)),
                                    .y = units.Y(TemplateNumber(tree, 2)),
                                    .cx = units.X(TemplateNumber(tree, 3)),
                                    .cy = units.Y(TemplateNumber(tree, 4)),
                                    .owner = owner,
                                    .id = id});
        if (dialog == 0) return 0;
        if (callerQueue != nullptr) FindWindow(dialog)->queue = callerQueue;
        QWidget* widget = WidgetOf(dialog);
        widget->setFont(font);
        widget->setWindowTitle(QString::fromUtf8(tree.Text(0)));
        widget->setFixedSize(widget->size());
        widget->setAutoFillBackground(true);
        widget->setFocusPolicy(Qt::NoFocus);
        for (unsigned i = 0; i < tree.ChildCount(); ++i) {
            if (!AddControl(dialog, tree.Child(i), units)) {
                // A dialog lacking one of its controls is not handed out; the partly built window
                // is destroyed first.
                DestroyWindow(dialog);
                return 0;
            }
        }
        AddKeys(dialog, widget);
        WindowRecord* record = FindWindow(dialog);
        // Installed only now, so the caller's procedure is not called for messages sent to the
        // dialog while the controls were being made. A null procedure keeps the one from the
        // dialog class.
        if (procedure != nullptr) record->procedure = procedure;
        if (beforeInit) beforeInit(dialog);
        HWND focus = FirstFocusable(dialog);
        // A zero reply leaves the focus to the first control that accepts it; any other reply
        // means the procedure has settled the focus itself.
        if (SendMsg(dialog, WM_INITDLG, MPARAM(focus), ParamFromPointer(createParams)) == 0 && focus != 0)
            WidgetOf(focus)->setFocus();
        if (style & WS_VISIBLE) widget->show();
        return dialog;
    });
}

HWND LoadDialog(HWND parent, HWND owner, WindowProc procedure, unsigned long module, unsigned long id,
                void* createParams) {
    return BuildDialog(parent, owner, procedure, module, id, createParams, {});
}

unsigned long ProcessDialog(HWND dialog) {
    return OnGui([&]() -> unsigned long {
        QWidget* widget = WidgetOf(dialog);
        if (widget == nullptr) return DID_CANCEL;
        ModalState& state = Modal()[dialog];
        // A dialog can be dismissed before its loop starts, for instance during WM_INITDLG. It
        // then returns the stored result without being shown, since no later dismissal would end
        // the loop.
        if (!state.dismissed) {
            widget->setWindowModality(Qt::ApplicationModal);
            widget->show();
            widget->raise();
            widget->activateWindow();
            QEventLoop loop;
            state.loop = &loop;
            loop.exec();
        }
        unsigned long result = Modal()[dialog].result;
        // Removing the entry clears the dismissed mark, so the same dialog can be run again.
        Modal().erase(dialog);
        return result;
    });
}

// Hides the dialog, stores the result and ends the modal loop if one is running. The window itself
// lives on until its owner destroys it. False means that the handle has no widget.
bool DismissDialog(HWND dialog, unsigned long result) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(dialog);
        if (widget == nullptr) return false;
        widget->hide();
        ModalState& state = Modal()[dialog];
        state.result = result;
        state.dismissed = true;
        if (state.loop != nullptr) state.loop->exit();
        state.loop = nullptr;
        return true;
    });
}

unsigned long DialogBox(HWND parent, HWND owner, WindowProc procedure, unsigned long module, unsigned long id,
                        void* createParams) {
    HWND dialog = LoadDialog(parent, owner, procedure, module, id, createParams);
    if (dialog == 0) return 0xFFFF;
    unsigned long result = ProcessDialog(dialog);
    DestroyWindow(dialog);
    return result;
}

MRESULT DefDialogProc(HWND dialog, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND:
            DismissDialog(dialog, LowUShort(mp1));
            return 0;
        case WM_CLOSE:
            // Closing the window is turned into a cancel command, so a procedure that handles
            // WM_COMMAND covers the close button and Escape alike.
            PostMsg(dialog, WM_COMMAND, MakeParam(DID_CANCEL, 0), MakeParam(CMDSRC_OTHER, 0));
            return 0;
        case WM_INITDLG:
            return 0;
        case WM_DESTROY:
            // Ends the loop but leaves the entry for ProcessDialog, which still has to read the
            // result. Using find avoids creating an entry for a dialog that was never run modally.
            if (auto found = Modal().find(dialog); found != Modal().end() && found->second.loop != nullptr) {
                found->second.loop->exit();
                found->second.loop = nullptr;
            }
            return 0;
        default:
            return PlainDefault(dialog, msg, mp1, mp2);
    }
}

}  // namespace winlib
