// Drawing a remote screen (32-bit pixels, top-down) into a window: scaled to fit with the aspect
// kept and smooth scaling, or at full size with an offset.
#pragma once
#include <windows.h>

#include "rfb/Framebuffer.h"

namespace nxocx {

// The largest rectangle of the screen's aspect that fits in box, centred; empty for an empty
// screen or box.
RECT FitRect(const RECT& box, int width, int height);

// Maps a rectangle of the screen to the window for a screen drawn into fitted (FitRect), grown
// by a pixel on each side for the smoothing.
RECT ScreenToFitted(const RECT& screenRect, const RECT& fitted, int width, int height);

// Draws the whole screen into fitted, and fills the rest of box with the background.
void PaintFitted(HDC dc, const RECT& box, const nxrfb::CFramebuffer& screen, COLORREF background);

// Draws the screen at full size, its pixel (originX, originY) at the window's (0, 0).
void PaintFullSize(HDC dc, const RECT& client, const nxrfb::CFramebuffer& screen, int originX, int originY,
                   COLORREF background);

} // namespace nxocx
