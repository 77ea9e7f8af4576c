#include "rfb/Framebuffer.h"

namespace nxrfb {

void CFramebuffer::Fill(int x, int y, int w, int h, uint32_t rgb) const {
    if (!Contains(x, y, w, h))
        return;
    for (int row = y; row < y + h; ++row) {
        uint32_t* p = Row(row) + x;
        for (int i = 0; i < w; ++i)
            p[i] = rgb;
    }
}

} // namespace nxrfb
