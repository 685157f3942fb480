// The value types of the window framework: handles, message parameters,
// points, rectangles and the window-position record.
//
// Coordinates follow the presentation manager's convention throughout the
// framework's calls: the origin is the bottom-left corner of the parent (of
// the screen for top-level windows), y grows upwards, and a rectangle's right
// and top edges are exclusive. Only PresentationSpace::Painter() hands out
// Qt's own top-left coordinates.
#pragma once

#include <cstdint>

namespace winlib {

// Handles are small numbers of the framework's tables, never reused while the
// process lives; 0 is "no window".
using HWND = unsigned long;
using HAB = unsigned long;
using HMQ = unsigned long;
using HBITMAP = unsigned long;
using HACCEL = unsigned long;
using HPOINTER = unsigned long;

// A message parameter or result holds a number or a pointer.
using MPARAM = std::intptr_t;
using MRESULT = std::intptr_t;

using WindowProc = MRESULT (*)(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2);

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

struct Point {
    long x = 0, y = 0;
};

struct Rect {
    long left = 0, bottom = 0, right = 0, top = 0;
    long Width() const { return right - left; }
    long Height() const { return top - bottom; }
};

// The window-position record: flags, size, position, z-order neighbour and
// the window it describes.
struct SWP {
    unsigned long fl = 0;
    long cy = 0, cx = 0, y = 0, x = 0;
    HWND hwndInsertBehind = 0;
    HWND hwnd = 0;
};

// Two 16-bit halves in one parameter, as the messages pack them.
constexpr MPARAM MakeParam(int low, int high) {
    return static_cast<MPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr short LowShort(MPARAM mp) { return static_cast<short>(static_cast<std::uint16_t>(mp & 0xFFFF)); }
constexpr short HighShort(MPARAM mp) {
    return static_cast<short>(static_cast<std::uint16_t>((mp >> 16) & 0xFFFF));
}
constexpr unsigned short LowUShort(MPARAM mp) { return static_cast<std::uint16_t>(mp & 0xFFFF); }
constexpr unsigned short HighUShort(MPARAM mp) { return static_cast<std::uint16_t>((mp >> 16) & 0xFFFF); }

template <class T>
MPARAM ParamFromPointer(T* pointer) {
    return reinterpret_cast<MPARAM>(pointer);
}
template <class T>
T* PointerFromParam(MPARAM mp) {
    return reinterpret_cast<T*>(mp);
}

}  // namespace winlib
