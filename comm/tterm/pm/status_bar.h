// termstat: the status bar of the windowed terminal: four bitmap buttons on
// the left (bitmaps 501-504 of the program: the popup menu, settings, copy,
// paste), a line of text after them (a running transfer's state), the
// session's online time and, in this variant, the four programmable LEDs of
// the VT100 on the right. It is a child of the terminal window,
// which carries out the buttons' and the popup menu's commands, and it never keeps the focus.
#pragma once

#include "window/window.h"

#include <array>
#include <memory>
#include <string>

class StatusBar : public winlib::BaseWindow {
public:
    // Messages between the bar and the terminal window.
    static constexpr unsigned long kReturnFocus = 0x13E8;           // posted to itself
    static constexpr unsigned long kQueryBackspaceDelete = 0x100A;  // to the parent: 1 when BS sends DEL
    static constexpr unsigned short kMenuButtonCommand = 800;
    static constexpr unsigned short kBackspaceDeleteItem = 106;
    static constexpr unsigned short kTextId = 900;
    static constexpr unsigned short kClockId = 901;
    static constexpr int kButtonSize = 30;
    static constexpr int kButtonPitch = 35;

    // A bar with LEDs.
    StatusBar(unsigned long parent, int id);
    // A bar without LEDs whose messages go to `handler` (the bar owns it).
    StatusBar(winlib::WinEventHandler* handler, unsigned long parent, int id);
    ~StatusBar() override;

    bool IsRegistered() override { return Registered; }
    void SetRegistered() override { Registered = true; }

    // LED n (1-4) on or off; any other n is ignored.
    void SetLED(int n);
    void ResetLED(int n);

    // The line of text after the buttons, cut to fit; on the GUI thread.
    void ShowText(const char* text);
    // The online time ("Online 00:12:34"), right of the text line while the
    // whole text fits beside it; on the GUI thread.
    void ShowClock(const char* text);

    // The height the parent lays the bar out with.
    long Height() const { return height_; }
    winlib::HWND LedWindow(int index) const { return leds_[static_cast<std::size_t>(index)]; }
    winlib::HWND ButtonWindow(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    winlib::HWND PopupMenuWindow() const { return popup_; }
    winlib::HWND TextWindow() const { return text_; }
    winlib::HWND ClockWindow() const { return clock_; }

    static bool Registered;

protected:
    winlib::MRESULT StatusBarHandler(winlib::WinEventHandler&, winlib::MessageStruct& message, char& passOn);
    winlib::MRESULT AnStatusBarHandler(winlib::WinEventHandler&, winlib::MessageStruct& message,
                                       char& passOn);

private:
    void CreateBar(unsigned long parent, int id);
    void CreateLeds();
    void CreateButtons();
    void CreateText();
    // Wide enough for the longest time the clock shows in the bar's font.
    long ClockWidth() const;
    void PlaceTextAndClock();
    void FitText();
    void SendLed(int n, bool on);
    winlib::MRESULT Handle(const winlib::MessageStruct& message, char& passOn, bool withLeds);
    void LayOut(long width, long height, bool withLeds);
    void ShowPopupMenu();
    void Paint(winlib::HWND bar);

    std::array<winlib::HWND, 4> leds_{};
    std::unique_ptr<winlib::WinEventHandler> handler_;
    std::array<winlib::HWND, 4> buttons_{};
    winlib::HWND text_ = 0;
    winlib::HWND clock_ = 0;
    std::string fullText_;
    static constexpr std::array<unsigned short, 4> kButtonCommands{800, 104, 107, 102};
    winlib::HWND popup_ = 0;
    winlib::HWND parent_ = 0;
    long ledHeight_ = 0;
    std::array<long, 4> ledX_{};
    std::array<long, 4> buttonX_{};
    long height_ = 0;
    long textLeft_ = 0, textRight_ = 0, textTop_ = 0;  // the room of the text line and the clock
};
