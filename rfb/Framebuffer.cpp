/*
 * Fills a rectangle with one colour row by row, and does nothing if the rectangle reaches outside.
 */
#include "rfb/Framebuffer.h"

#include <algorithm>

namespace nxrfb {

void CFramebuffer::Fill(int x, int y, int w, int h, uint32_t rgb) const {
    if (!Contains(x, y, w, h))
        return;
    for (int row = y; row < y + h; ++row)
        std::fill_n(Row(row) + x, w, rgb);
}

} // namespace nxrfb
