// `kaltrix --settings` on a display: the settings pages of every loaded
// protocol module in one notebook window, with "Save" and "Cancel". Closing
// it in any way reads the pages back into the modules (DestroyPages), as
// they expect; "Save" then has every module write its settings into the host
// profile (SaveSetup), unless the host window heard of no changed setting
// (UM_SETUP_CHANGED), when the profile is left as it was. The application's
// loop ends with the window.
#pragma once

#include <string>
#include <vector>

#include "window/window.h"

namespace host {

class HostWindow;
class ProtocolModules;

class SettingsNotebook : public winlib::BaseWindow {
public:
    enum class Outcome { Open, Saved, Unchanged, Cancelled };

    // Made on the toolkit's thread; shown at once.
    SettingsNotebook(const ProtocolModules& modules, unsigned long profile, HostWindow& hostWindow);
    ~SettingsNotebook() override;

    Outcome Result() const { return outcome_; }
    // How many settings the modules found changed.
    int Changes() const { return changes_; }

private:
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    void AddPages(winlib::HWND notebook, long& width, long& height);
    void Close(bool save);
    void Finish(bool save);

    const ProtocolModules& modules_;
    unsigned long profile_;
    HostWindow& hostWindow_;
    winlib::WinEventHandler handler_;
    winlib::HWND frame_ = 0;
    Outcome outcome_ = Outcome::Open;
    bool closing_ = false;
    int changes_ = 0;
};

}  // namespace host
