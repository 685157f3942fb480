/*
 * Turns an SGR 38 or 48 parameter list into a PC colour number and a count of the parameters it
 * used. Palette numbers 0-15 go straight through the ANSI table, while higher ones become RGB in
 * PaletteColour and, like direct colours, are matched by Nearest. The count is set before the
 * values are checked, so a malformed list is still skipped as one attribute.
 */
#include "tterm/emulation/extended_colour.h"

#include <array>

namespace {

struct Rgb {
    int r, g, b;
};

constexpr unsigned kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's 16 colours as the VGA shows them, by PC colour number.
constexpr std::array<Rgb, 16> kPcPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

bool IsByte(int v) { return v >= 0 && v <= 255; }

// The least squared distance wins, and the strict < gives a tie to the lower number: palette
// colour 208 is {255, 135, 0}, 9725 away from both 6 and 12, so it becomes 6.
unsigned Nearest(Rgb colour, unsigned choices) {
    unsigned best = 0;
    long bestDistance = -1;
    for (unsigned pc = 0; pc < choices; ++pc) {
        const Rgb& p = kPcPalette[pc];
        const long dr = colour.r - p.r, dg = colour.g - p.g, db = colour.b - p.b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = pc;
            bestDistance = distance;
        }
    }
    return best;
}

// xterm's palette beyond its first 16: a 6 x 6 x 6 cube, then 24 greys.
Rgb PaletteColour(int n) {
    if (n >= 232) {
        const int grey = 8 + 10 * (n - 232);
        return {grey, grey, grey};
    }
    constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return {levels[n / 36], levels[n / 6 % 6], levels[n % 6]};
}

}  // namespace

unsigned AnsiToPcColour(unsigned ansi) { return kAnsiToPc[ansi & 7]; }

ExtendedColour ReadExtendedColour(const int* values, int count, int missing) {
    ExtendedColour colour;
    colour.foreground = values[0] == 38;
    if (count < 2) return colour;
    const unsigned choices = colour.foreground ? 16 : 8;
    auto at = [&](int i) { return i < count ? values[i] : missing; };
    if (values[1] == 5) {
        colour.consumed = count < 3 ? count : 3;
        const int n = at(2);
        if (!IsByte(n)) return colour;
        colour.given = true;
        if (n < 16) {
            const unsigned pc = AnsiToPcColour(static_cast<unsigned>(n));
            // Only a foreground keeps the bright bit: 9 gives 12 as a foreground but 4 as a
            // background.
            colour.pcColour = colour.foreground && n >= 8 ? pc | 8 : pc;
        } else {
            colour.pcColour = Nearest(PaletteColour(n), choices);
        }
    } else if (values[1] == 2) {
        colour.consumed = count < 5 ? count : 5;
        const Rgb rgb{at(2), at(3), at(4)};
        if (!IsByte(rgb.r) || !IsByte(rgb.g) || !IsByte(rgb.b)) return colour;
        colour.given = true;
        colour.pcColour = Nearest(rgb, choices);
    } else {
        // Only the 38 or 48 and the unknown selector are taken; later values stay unconsumed.
        colour.consumed = 2;
    }
    return colour;
}
