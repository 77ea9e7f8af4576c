/*
 * Paints a 32-bit framebuffer into a device context in one of two ways: scaled into the largest
 * centred rectangle of the screen's aspect, or unscaled at an offset. In both, FillOutside first
 * paints the part of the target the pixels will not cover with the background, and then the pixels
 * are blitted over the inner rectangle. FitRect computes the target rectangle of the scaled path,
 * and ScreenToFitted maps a changed screen rectangle into that same rectangle so a caller can
 * invalidate only the window area it touches. Nothing is kept between calls.
 */
#include "component/ScreenPainter.h"

namespace nxocx {
namespace {

// The row length handed to GDI is the stride, not the width, so rows are stepped by it in memory.
// The negative height marks the rows as stored top-down, and 32 bits with BI_RGB needs no colour
// table.
BITMAPINFO ScreenInfo(const nxrfb::CFramebuffer& screen) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = screen.stride;
    info.bmiHeader.biHeight = -screen.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Four bands: full-width strips above and below inner, and left and right strips only as tall as
// inner, so no corner is filled twice. A band with no area, as when inner touches or overruns box,
// is skipped. If the brush cannot be made, nothing is filled.
void FillOutside(HDC dc, const RECT& box, const RECT& inner, COLORREF background) {
    HBRUSH brush = CreateSolidBrush(background);
    if (!brush)
        return;
    RECT parts[4] = {
        {box.left, box.top, box.right, inner.top},
        {box.left, inner.bottom, box.right, box.bottom},
        {box.left, inner.top, inner.left, inner.bottom},
        {inner.right, inner.top, box.right, inner.bottom},
    };
    for (const RECT& part : parts)
        if (part.right > part.left && part.bottom > part.top)
            FillRect(dc, &part, brush);
    DeleteObject(brush);
}

} // namespace

// Tries the full box width first and falls back to the full height when the implied height is too
// tall. Example: box 800x600 and screen 1280x720 give h = 800*720/1280 = 450, which fits, so
// 800x450 at a top offset of 75. The 64-bit products keep boxW * height from overflowing.
RECT FitRect(const RECT& box, int width, int height) {
    const long long boxW = box.right - box.left;
    const long long boxH = box.bottom - box.top;
    if (width <= 0 || height <= 0 || boxW <= 0 || boxH <= 0)
        return RECT{box.left, box.top, box.left, box.top};
    long long w = boxW;
    long long h = boxW * height / width;
    if (h > boxH) {
        h = boxH;
        w = boxH * width / height;
    }
    // A very thin box still yields at least a 1x1 rectangle, so callers see it as non-empty.
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    LONG left = box.left + static_cast<LONG>((boxW - w) / 2);
    LONG top = box.top + static_cast<LONG>((boxH - h) / 2);
    return RECT{left, top, left + static_cast<LONG>(w), top + static_cast<LONG>(h)};
}

RECT ScreenToFitted(const RECT& r, const RECT& fitted, int width, int height) {
    if (width <= 0 || height <= 0)
        return RECT{};
    const long long fw = fitted.right - fitted.left;
    const long long fh = fitted.bottom - fitted.top;
    RECT out;
    // Left and top round down, right and bottom round up, and each side then moves out by one
    // pixel. Example: a 1280-wide screen in a 640-wide fitted rect at 0, x 3..7: left 3*640/1280 -
    // 1 = 0, right (4480+1279)/1280 + 1 = 5.
    out.left = fitted.left + static_cast<LONG>(r.left * fw / width) - 1;
    out.top = fitted.top + static_cast<LONG>(r.top * fh / height) - 1;
    out.right = fitted.left + static_cast<LONG>((r.right * fw + width - 1) / width) + 1;
    out.bottom = fitted.top + static_cast<LONG>((r.bottom * fh + height - 1) / height) + 1;
    return out;
}

void PaintFitted(HDC dc, const RECT& box, const nxrfb::CFramebuffer& screen, COLORREF background) {
    RECT fitted = FitRect(box, screen.width, screen.height);
    FillOutside(dc, box, fitted, background);
    if (IsRectEmpty(&fitted) || !screen.pixels)
        return;
    BITMAPINFO info = ScreenInfo(screen);
    // HALFTONE averages source pixels when shrinking and needs the brush origin set after it is
    // chosen. Both settings are put back afterwards, leaving the caller's DC as it was.
    int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin;
    SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    StretchDIBits(dc, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, 0, 0,
                  screen.width, screen.height, screen.pixels, &info, DIB_RGB_COLORS, SRCCOPY);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SetStretchBltMode(dc, oldMode);
}

void PaintFullSize(HDC dc, const RECT& client, const nxrfb::CFramebuffer& screen, int originX, int originY,
                   COLORREF background) {
    // Where the screen lands when its pixel (originX, originY) sits at the client's origin; only
    // the client outside it gets the background.
    RECT shown = {-originX, -originY, screen.width - originX, screen.height - originY};
    FillOutside(dc, client, shown, background);
    if (!screen.pixels || screen.width <= 0 || screen.height <= 0)
        return;
    BITMAPINFO info = ScreenInfo(screen);
    // Rows are counted from the bottom of the source for SetDIBitsToDevice even when top-down.
    SetDIBitsToDevice(dc, -originX, -originY, static_cast<DWORD>(screen.width), static_cast<DWORD>(screen.height), 0, 0,
                      0, static_cast<UINT>(screen.height), screen.pixels, &info, DIB_RGB_COLORS);
}

} // namespace nxocx
