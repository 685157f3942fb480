// Notebooks: a tab for each page window inserted, the chosen one shown with
// the keyboard on its first control. A page, made for a size of its own,
// stands centred on a sheet of its colour that fills the tab's area.
#include "window/control_support.h"
#include "window/notebook.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace winlib {
namespace {

// The keyboard goes to the first control of the page turned to.
void FocusFirstControl(QWidget* page) {
    if (page == nullptr) return;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled()) {
            child->setFocus();
            return;
        }
    }
}

// The page's tab goes with the page.
QWidget* Sheet(QTabWidget* tabs, QWidget* page) {
    auto* sheet = new QWidget;
    sheet->setPalette(page->palette());
    sheet->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(page, 0, Qt::AlignCenter);
    QObject::connect(page, &QObject::destroyed, tabs, [tabs, sheet] {
        tabs->removeTab(tabs->indexOf(sheet));
        sheet->deleteLater();
    });
    return sheet;
}

QWidget* MakeNotebook(WindowRecord&, QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                     [tabs](int index) { FocusFirstControl(tabs->widget(index)); });
    return tabs;
}

MRESULT NotebookProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    auto* tabs = record != nullptr ? qobject_cast<QTabWidget*>(record->widget.data()) : nullptr;
    if (tabs == nullptr) return PlainDefault(window, msg, mp1, mp2);
    switch (msg) {
        case BKM_INSERTPAGE: {
            WindowRecord* page = FindWindow(static_cast<HWND>(mp1));
            if (page == nullptr || page->widget == nullptr || page->parent != window) return -1;
            const char* text = PointerFromParam<const char>(mp2);
            page->placed = false;  // the notebook lays its pages out
            return tabs->addTab(Sheet(tabs, page->widget.data()), QString::fromUtf8(text != nullptr ? text : ""));
        }
        case BKM_TURNTOPAGE:
            if (mp1 < 0 || mp1 >= tabs->count()) return 0;
            tabs->setCurrentIndex(static_cast<int>(mp1));
            FocusFirstControl(tabs->currentWidget());
            return 1;
        case BKM_QUERYPAGECOUNT:
            return tabs->count();
        case BKM_QUERYTOPPAGE:
            return tabs->currentIndex();
        default:
            return PlainDefault(window, msg, mp1, mp2);
    }
}

}  // namespace

WindowClass NotebookClass() {
    return {.name = WC_NOTEBOOK,
            .procedure = NotebookProcedure,
            .makeWidget = MakeNotebook,
            .defaultProcedure = nullptr};
}

}  // namespace winlib
