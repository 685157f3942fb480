/*
 * Builds a window with a notebook of the pages the loaded modules create, and carries the user's
 * Save or Cancel back to those modules. The constructor makes the frame, notebook and buttons;
 * after that, work arrives as messages in Handler. Closing takes two steps: Close has the modules
 * destroy their pages and posts a message to the window, and Finish, run when that message comes,
 * counts the changes, saves if asked and ends the loop. outcome_ stays Open until the second step.
 */
#include "host/session/settings_notebook.h"

#include <algorithm>

#include "host/session/host_window.h"
#include "host/transfers/protocol_modules.h"

namespace host {

namespace {

constexpr unsigned long NotebookId = 10;
// Posted to itself once the pages are read back, after the modules' own
// UM_SETUP_CHANGED posts.
constexpr unsigned long WM_PAGES_READ_BACK = winlib::WM_USER + 1;

constexpr long Margin = 8;
constexpr long TabAllowance = 40;  // the tabs above a page and the notebook's border
constexpr long ButtonWidth = 96, ButtonHeight = 28;
constexpr long LeastWidth = 520;  // room for the tabs of the three modules

// The third page (index 2) of three from "CKermit" is labelled "CKermit (3/3)"; a module with a
// single page gets its bare name.
std::string TabText(const std::string& module, unsigned page, unsigned count) {
    if (count < 2) return module;
    return module + " (" + std::to_string(page + 1) + "/" + std::to_string(count) + ")";
}

}  // namespace

SettingsNotebook::SettingsNotebook(const ProtocolModules& modules, unsigned long profile,
                                   HostWindow& hostWindow)
    : BaseWindow("CommSettings", 0, winlib::HWND_DESKTOP),
      modules_(modules),
      profile_(profile),
      hostWindow_(hostWindow),
      handler_(this, &SettingsNotebook::Handler) {
    RegisterOnce();
    winlib::HWND client = 0;
    frame_ = winlib::CreateStdWindow({.clientClass = "CommSettings", .title = "Kaltrix -- Protocol settings"},
                                     &client);
    Attach(client);
    InstallHandler(&handler_);
    // Made without a size, because the pages that decide it need the notebook as their parent
    // first.
    winlib::HWND notebook = winlib::CreateWindow(
        {.parent = client, .className = winlib::WC_NOTEBOOK, .style = winlib::WS_VISIBLE, .id = NotebookId});
    long width = 0, height = 0;
    AddPages(notebook, width, height);
    // A largest page of 400 x 300 gives 420, raised to 520, by 340; one 600 wide gives 620. With
    // no pages at all the notebook is still 520 x 40.
    width = std::max(width + TabAllowance / 2, LeastWidth);
    height += TabAllowance;
    // The buttons take y 8 to 36, so the notebook starts one margin further, at 44.
    const long buttonsTop = Margin + ButtonHeight;
    winlib::SetWindowPos(notebook, 0, Margin, buttonsTop + Margin, width, height,
                         winlib::SWP_MOVE | winlib::SWP_SIZE);
    winlib::CreateWindow({.parent = client,
                          .className = winlib::WC_BUTTON,
                          .text = "~Save",
                          .style = winlib::WS_VISIBLE | winlib::BS_PUSHBUTTON | winlib::BS_DEFAULT,
                          .x = Margin,
                          .y = Margin,
                          .cx = ButtonWidth,
                          .cy = ButtonHeight,
                          .id = winlib::DID_OK});
    winlib::CreateWindow({.parent = client,
                          .className = winlib::WC_BUTTON,
                          .text = "~Cancel",
                          .style = winlib::WS_VISIBLE | winlib::BS_PUSHBUTTON,
                          .x = 2 * Margin + ButtonWidth,
                          .y = Margin,
                          .cx = ButtonWidth,
                          .cy = ButtonHeight,
                          .id = winlib::DID_CANCEL});
    winlib::SetWindowPos(frame_, 0, 0, 0, width + 2 * Margin, height + buttonsTop + 2 * Margin,
                         winlib::SWP_SIZE);
    winlib::ShowWindow(frame_, true);
    winlib::ActivateWindow(frame_);
    winlib::SendMsg(notebook, winlib::BKM_TURNTOPAGE, 0);
}

SettingsNotebook::~SettingsNotebook() {
    // A window dropped while still open counts as cancelled: the modules destroy their pages here,
    // while the frame that holds them still exists. When a close has already begun they have done
    // so, and must not be asked twice.
    if (outcome_ == Outcome::Open && !closing_) Close(false);
    if (frame_ != 0) winlib::DestroyWindow(frame_);
}

// Each module's pages, made as the notebook's children, each under a tab
// of its own; the largest page sizes the notebook.
void SettingsNotebook::AddPages(winlib::HWND notebook, long& width, long& height) {
    for (const ProtocolModules::SettingsPages& module : modules_.Settings()) {
        std::vector<unsigned long> pages(module.pageCount, 0);
        // The empty test comes first, so a module without pages is never asked to create. A
        // nonzero result leaves the module out of the notebook, and the others still get their
        // tabs.
        if (pages.empty() || module.create(pages.data(), notebook, Window()) != 0) continue;
        for (unsigned i = 0; i < pages.size(); ++i) {
            if (pages[i] == 0) continue;
            // The count covers all the handles, so a page left at 0 leaves a gap in the numbers:
            // (1/3), then (3/3).
            std::string tab = TabText(module.module, i, static_cast<unsigned>(pages.size()));
            // The pointer to the tab's text is good only for this pass of the loop, so the message
            // has to be sent, not posted.
            winlib::SendMsg(notebook, winlib::BKM_INSERTPAGE, static_cast<winlib::MPARAM>(pages[i]),
                            winlib::ParamFromPointer(tab.c_str()));
            winlib::Rect size = winlib::QueryWindowRect(pages[i]);
            width = std::max(width, size.Width());
            height = std::max(height, size.Height());
        }
    }
}

winlib::MRESULT SettingsNotebook::Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn) {
    switch (m.msg) {
        case winlib::WM_COMMAND:
            // Any command other than DID_OK closes as Cancel does.
            Close(winlib::LowShort(m.mp1) == winlib::DID_OK);
            return 0;
        case winlib::WM_CLOSE:
            Close(false);
            return 0;
        case WM_PAGES_READ_BACK:
            Finish(m.mp1 != 0);
            return 0;
        default:
            passOn = winlib::PassOnNext | winlib::PassOnDefault;
            return 0;
    }
}

// The first call decides: once Save has begun the closing, a later Cancel or WM_CLOSE changes
// nothing, and the pages are destroyed once.
void SettingsNotebook::Close(bool save) {
    if (closing_) return;
    closing_ = true;
    // The count taken here is dropped, so that Finish does not go by changes heard before the
    // pages were read back.
    hostWindow_.TakeSetupChanges();
    for (const ProtocolModules::SettingsPages& module : modules_.Settings()) module.destroy();
    // Calling Finish directly would take the count before the modules' posts were handled, and a
    // Save could pass for Unchanged.
    winlib::PostMsg(Window(), WM_PAGES_READ_BACK, save ? 1 : 0);
}

void SettingsNotebook::Finish(bool save) {
    // Taken for a Cancel too, so Changes() can be above zero although nothing was saved.
    changes_ = hostWindow_.TakeSetupChanges();
    if (!save)
        outcome_ = Outcome::Cancelled;
    else if (changes_ == 0)
        outcome_ = Outcome::Unchanged;
    else {
        // The pages are gone by now; each module writes the values it read back from them in
        // Close.
        for (const ProtocolModules::SettingsPages& module : modules_.Settings()) module.save(profile_);
        outcome_ = Outcome::Saved;
    }
    winlib::ShowWindow(frame_, false);
    winlib::PostQuit();
}

}  // namespace host
