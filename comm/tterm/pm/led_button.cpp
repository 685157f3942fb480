/*
 * Implements a window class that shows one of six lamp bitmaps with an optional caption.
 * InstallLED stores the module handle and then registers LedProcedure; the handle has to be there
 * before the first window is created, because that is when the bitmaps are loaded from it. The
 * state and the caption pointer live in each window's data, while the bitmaps are shared. A change
 * of state or caption is only stored and the window invalidated; the drawing follows in WM_PAINT.
 */
#include "tterm/pm/led_button.h"

#include "corelib/resource.h"
#include "window/window.h"

#include <algorithm>
#include <array>
#include <string>

using namespace winlib;

namespace ledctl {
namespace {

unsigned long module = 0;

// The six lamps, loaded at the first window's creation and shared by all.
std::array<HBITMAP, 6> lamps{};
bool lampsLoaded = false;

void LoadLamps() {
    if (lampsLoaded) return;
    // The resources are numbered in the order Lamp indexes them, off before on for each colour:
    // red and on is 2 * 1 + 1 = 3, resource 32771.
    for (unsigned short i = 0; i < lamps.size(); ++i)
        lamps[i] = LoadBitmap(module, static_cast<unsigned short>(32768 + i), kLampSize, kLampSize);
    lampsLoaded = true;
}

// The window data owns this string, and SetCaption is where it is replaced and freed.
std::string* Caption(HWND led) { return static_cast<std::string*>(QueryWindowPtr(led, kCaptionOffset)); }

// Null and empty text are both stored as a null pointer, so painting and sizing need to test only
// for null. The first call comes from WM_CREATE and deletes whatever the slot holds, so the window
// data must start zeroed.
void SetCaption(HWND led, const char* text) {
    delete Caption(led);
    SetWindowPtr(led, kCaptionOffset, text != nullptr && *text != '\0' ? new std::string(text) : nullptr);
}

HBITMAP Lamp(HWND led) {
    unsigned long set = WindowStyle(led) & LEDS_COLOURSET;
    // The style mask lets through 0 to 7, but there are lamps for three colours: without this, set
    // 3 would index 6, past the end of the array.
    if (set > 2) set = 0;
    return lamps[2 * set + (QueryWindowUShort(led, kStateOffset) != 0 ? 1 : 0)];
}

void Paint(HWND led) {
    PresentationSpace ps(led);
    if (!ps.Valid()) return;
    ps.Fill(ps.UpdateRect(), SystemColourOf(SystemColour::DialogBackground));
    Rect window = ps.WindowRect();
    const std::string* caption = Caption(led);
    if (WindowStyle(led) & LEDS_CAPTIONBELOW) {
        // Centres the lamp along the bottom edge: a width of 40 puts it at (40 - 15) / 2 = 12. The
        // caption's rectangle starts 16 above the bottom, clear of the 15 high lamp.
        ps.DrawBitmap(Lamp(led), {(window.Width() - kLampSize) / 2, 0});
        if (caption != nullptr)
            ps.DrawText(*caption, {window.left, window.bottom + 16, window.right, window.top},
                        DT_CENTER | DT_BOTTOM);
    } else {
        ps.DrawBitmap(Lamp(led), {0, (window.Height() - kLampSize) / 2});
        if (caption != nullptr)
            ps.DrawText(" " + *caption, {16, window.bottom, window.right, window.top}, DT_LEFT | DT_VCENTER);
    }
}

// Without a caption the caller's size stays as it was.
void PreferredSize(HWND led, SWP* size) {
    const std::string* caption = Caption(led);
    if (size == nullptr || caption == nullptr) return;
    if (WindowStyle(led) & LEDS_CAPTIONBELOW) {
        TextSize text = QueryTextBox(led, *caption);
        size->cx = std::max(text.cx, 16L);
        size->cy = text.cy + 16;
    } else {
        // Measures the same leading space that Paint draws as the gap. A text of 50 by 12 gives 66
        // by 16.
        TextSize text = QueryTextBox(led, " " + *caption);
        size->cx = text.cx + 16;
        size->cy = std::max(text.cy, 16L);
    }
}

MRESULT AnswerText(HWND led, WindowParams* params) {
    if (params == nullptr) return 0;
    const std::string* caption = Caption(led);
    std::string text = caption != nullptr ? *caption : std::string();
    if (params->status & WPM_TEXT) {
        if (params->text == nullptr || params->textLength == 0) return 0;
        // On entry textLength is the size of the buffer with its terminator, on return the count
        // copied without it: "READY" into a buffer of 4 gives "REA" and 3.
        std::size_t n = std::min<std::size_t>(text.size(), params->textLength - 1);
        text.copy(params->text, n);
        params->text[n] = '\0';
        params->textLength = n;
    } else if (params->status & WPM_CCHTEXT) {
        params->textLength = text.size();
    }
    return 1;
}

MRESULT LedProcedure(HWND led, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            LoadLamps();
            auto* create = PointerFromParam<CreateStruct>(mp2);
            SetCaption(led, create != nullptr ? create->text : nullptr);
            return 0;
        }
        // The caption is on the heap outside the window data, so it has to be freed here.
        case WM_DESTROY:
            SetCaption(led, nullptr);
            return 0;
        case WM_SETWINDOWPARAMS: {
            auto* params = PointerFromParam<WindowParams>(mp1);
            if (params == nullptr || !(params->status & WPM_TEXT)) return 0;
            SetCaption(led, params->text);
            InvalidateRect(led);
            return 1;
        }
        case WM_QUERYWINDOWPARAMS:
            return AnswerText(led, PointerFromParam<WindowParams>(mp1));
        case WM_PAINT:
            Paint(led);
            return 0;
        case BM_SETCHECK: {
            unsigned short old = QueryWindowUShort(led, kStateOffset);
            // Any value but 0 counts as on. Setting the state it already has causes no repaint,
            // and the answer is the state before the call.
            unsigned short now = mp1 != 0 ? 1 : 0;
            if (now != old) {
                SetWindowUShort(led, kStateOffset, now);
                InvalidateRect(led);
            }
            return old;
        }
        case LEDMSG_QUERYPREFERREDSIZE:
            PreferredSize(led, PointerFromParam<SWP>(mp1));
            return 0;
        default:
            return DefWindowProc(led, msg, mp1, mp2);
    }
}

}  // namespace
}  // namespace ledctl

unsigned long InstallLED(unsigned long hab) {
    corelib::QueryModuleHandle("ledctl", &ledctl::module);
    bool registered = RegisterClass(hab, ledctl::LEDButtonClass, ledctl::LedProcedure,
                                    CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SIZEREDRAW, ledctl::kWindowDataSize);
    return registered ? 1 : 0;
}
