/*
 * Stacks the design table's parentless rows from both ends of the client area towards the middle,
 * then gives the remainder to the client-aligned row. The minimum window size uses the same
 * scaling and least pane height, so both agree on how far the program pane shrinks.
 */
#include "layout.h"

#include <algorithm>

#include "unit_main_design.h"

int ScaleToDpi(int pixels, int dpi) {
    // MulDiv rounds to the nearest integer: 25 pixels at 120 dpi are 31.25, giving 31.
    return MulDiv(pixels, dpi, 96);
}

std::vector<TPlacedControl> DesignedLayout(const RECT& client, int dpi) {
    const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
    int top = client.top;
    int bottom = client.bottom;
    const int width = client.right - client.left;
    const auto controls = DesignedControls();
    const int shortfall = std::max<int>(0, scale(DesignedClientHeight()) - (client.bottom - client.top));
    const auto height = [&](size_t row) {
        const int designed = scale(controls[row].Height);
        // At 96 dpi, with 200 designed and a least height of 80, a shortfall of 50 gives 150 and
        // one of 150 gives 80.
        return controls[row].Control == TControl::Memo1
                   ? std::max(designed - shortfall, std::min(designed, scale(ProgramPaneLeastHeight)))
                   : designed;
    };
    std::vector<TPlacedControl> places;
    const auto place = [&](size_t row, int y, int rowHeight) {
        places.push_back({row, RECT{0, y, width, y + std::max(rowHeight, 0)}});
    };
    for (size_t row = 0; row != controls.size(); ++row) {
        if (controls[row].Parent.empty() && controls[row].Align == TDesignAlign::Top) {
            place(row, top, height(row));
            top += height(row);
        }
    }
    for (size_t row = 0; row != controls.size(); ++row) {
        // The first bottom row in the table ends up lowest; later ones stack above it.
        if (controls[row].Parent.empty() && controls[row].Align == TDesignAlign::Bottom) {
            bottom -= height(row);
            place(row, bottom, height(row));
        }
    }
    for (size_t row = 0; row != controls.size(); ++row) {
        if (controls[row].Parent.empty() && controls[row].Align == TDesignAlign::Client) {
            place(row, top, bottom - top);
        }
    }
    return places;
}

SIZE MinimumWindowSize(DWORD style, DWORD exStyle, int dpi) {
    const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
    RECT rect{0, 0, scale(DesignedClientWidth()),
              scale(DesignedClientHeight()) - scale(DesignedControl(TControl::Memo1).Height) +
                  scale(ProgramPaneLeastHeight)};
    // Grows the rectangle by the frame, which can make left and top negative, hence the
    // subtractions below.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {std::min<LONG>(rect.right - rect.left, scale(DesignedWindow.Width)),
            std::min<LONG>(rect.bottom - rect.top, scale(DesignedWindow.Height))};
}
