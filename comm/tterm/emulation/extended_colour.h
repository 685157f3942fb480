// SGR's extended colours: 38 (foreground) or 48 (background), then 5;n (one
// of the 256 colours of xterm's palette) or 2;r;g;b (a direct colour), also
// written with colons (38:5:n, 38:2:r:g:b, 38:2:space:r:g:b). Each is one
// attribute however many parameters it takes. The PC shows 16 foreground and
// 8 background colours; an extended colour is drawn in the nearest of them.
#pragma once

// The PC colour number of an ANSI colour 0-7 (black, red, green, yellow,
// blue, magenta, cyan, white onto black, blue, green, cyan, red, magenta,
// brown, white).
unsigned AnsiToPcColour(unsigned ansi);

struct ExtendedColour {
    int consumed = 1;    // parameters taken, the 38 or 48 included
    bool given = false;  // false: malformed, consumed without a colour
    bool foreground = true;
    unsigned pcColour = 0;  // 0-15 for the foreground, 0-7 for the background
};

// values[0] is 38 or 48; count is how many values there are from it on.
// Parameters missing from a list are taken as `missing`.
ExtendedColour ReadExtendedColour(const int* values, int count, int missing);
