// A view of 32-bit pixels, 0x00RRGGBB (bytes B, G, R, X in memory: a top-down 32-bpp DIB).
// The memory belongs to whoever made the view.
#pragma once
#include <cstdint>

namespace nxrfb {

struct CFramebuffer {
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels
    uint32_t* pixels = nullptr;

    uint32_t* Row(int y) const { return pixels + static_cast<long long>(y) * stride; }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    // 1 when the rectangle lies inside (empty rectangles at the edge included).
    bool Contains(int x, int y, int w, int h) const {
        return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= width && y <= height && w <= width - x && h <= height - y;
    }
    void Fill(int x, int y, int w, int h, uint32_t rgb) const;
};

} // namespace nxrfb
