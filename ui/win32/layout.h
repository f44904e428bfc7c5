#pragma once

// The window's layout, worked out from the design table (unit_main_design.h): where the window's own
// children go in its client area, and how small the window may be made. The design is in pixels at 96 dots
// per inch; every size here is scaled to the screen's resolution (`dpi`).

#include <windows.h>

#include <cstddef>
#include <vector>

// `pixels` at 96 dots per inch, scaled to `dpi`.
int ScaleToDpi(int pixels, int dpi);

// One of the window's own children (a row of the design table without a parent) and its place.
struct TPlacedControl {
    size_t Row;
    RECT Place;
};

// The window's own children aligned as designed, in the client area `client`: to the top in table order,
// then to the bottom, and last the one that fills what is left between them, each the client area's full
// width. Where the client area is shorter than the aligned children's designed heights, the program pane
// gives up the difference, down to its least height: every setting and button keeps its designed size.
std::vector<TPlacedControl> DesignedLayout(const RECT& client, int dpi);

// The smallest window (with a frame of `style` and `exStyle`) that shows every setting and button whole:
// the designed width, and the designed height less what the program pane can give up; never more than the
// designed window itself, whatever the frame's size.
SIZE MinimumWindowSize(DWORD style, DWORD exStyle, int dpi);
