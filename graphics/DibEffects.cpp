// Pixel effects drawn from another CDibBitmap: rotation with bilinear smoothing, shading through
// a grey map and an aspect-preserving fit. Between two of our own 24 or 32 bpp DIB sections the
// effects work in pixel memory; otherwise they go through device contexts. Both ways give the
// same pixels.
#include <cmath>
#include <cstddef>

#include "graphics/DibBitmap.h"
#include "graphics/DibPixels.h"
#include "graphics/DrawScope.h"
#include "graphics/Effects.h"

// Straight in pixel memory: the same mapping, cells and blends as the DC path below, read and
// written as its GetPixel and SetPixelV would.
bool CDibBitmap::RotateDirect(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY, int degrees,
                              RECT* bounds) {
    // The direct path returns false when source and target are the same bitmap or when either
    // cannot be opened as pixel memory. The caller then falls back to the DC path.
    CDibPixels from, to;
    if (source == this || !from.Open(*source) || !to.Open(*this))
        return false;
    int sw = w, sh = h;
    // Only the clamped sw by sh region of the source is sampled, while the rotated box below is
    // still sized from the full w and h.
    effects::ClampSource(&sw, &sh, source->GetWidth(), source->GetHeight(), srcX, srcY);
    // Every cell read must lie in the source (the DC path reads CLR_INVALID outside).
    if (sw > 0 && sh > 0 && (srcX < 0 || srcY < 0 || srcX + sw > from.width || srcY + sh > from.height))
        return false;
    effects::Rotation rot(w, h, degrees);
    // Both bitmaps are locked, and pending GDI work is flushed before their memory is touched, so
    // drawing queued earlier is already in the pixels read here.
    Lock();
    source->Lock();
    ::GdiFlush();
    for (int Y = rot.minY; Y <= rot.maxY; ++Y) {
        // The rotated box's corner (minX, minY) lands at (x, y). With minY = -3 and y = 10, row Y
        // = -3 goes to target row 10.
        int ty = Y + y - rot.minY;
        if (ty < 0 || ty >= to.height)
            continue;
        for (int X = rot.minX; X <= rot.maxX; ++X) {
            int tx = X + x - rot.minX;
            if (tx < 0 || tx >= to.width)
                continue;
            double sx, sy;
            // MapBack takes the target point back into source space. SourceCell then gives the
            // cell it falls in and rejects points outside the sw by sh region; those target pixels
            // stay untouched.
            rot.MapBack(X, Y, &sx, &sy);
            int ix, iy;
            if (!effects::SourceCell(sx, sy, sw, sh, &ix, &iy))
                continue;
            const BYTE* p = from.At(srcX + ix, srcY + iy);
            // Bilinear gets the fractional offsets inside the cell as weights, and the flags tell
            // it which neighbours count. A neighbour outside the clamped region is passed as 0.
            bool hasRight = ix + 1 < sw, hasBelow = iy + 1 < sh;
            effects::Colour c = effects::Bilinear(CDibPixels::Read(p), hasRight ? CDibPixels::Read(p + from.bytes) : 0,
                                                  hasBelow ? CDibPixels::Read(p + from.rowStep) : 0, sx - ix, sy - iy,
                                                  hasRight, hasBelow);
            to.Write(to.At(tx, ty), c);
        }
    }
    source->Unlock();
    Unlock();
    // bounds is the whole rotated box at (x, y), unclipped, with exclusive right and bottom. For
    // example, minX = -2, maxX = 5 and x = 10 give left 10 and right 18, which is eight columns.
    if (bounds) {
        bounds->left = x;
        bounds->top = y;
        bounds->right = rot.maxX + x - rot.minX + 1;
        bounds->bottom = rot.maxY + y - rot.minY + 1;
    }
    return true;
}

bool CDibBitmap::ShadeDirect(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY) {
    CDibPixels from, to;
    if (source == this || !from.Open(*source) || !to.Open(*this))
        return false;
    // ShadeSize may shrink w and h against the source's size from (srcX, srcY).
    effects::ShadeSize(&w, &h, source->GetWidth(), source->GetHeight(), srcX, srcY);
    Lock();
    source->Lock();
    ::GdiFlush();
    for (int j = 0; j < h; ++j) {
        // Outside either bitmap the DC path reads a white map pixel or writes nowhere.
        if (!from.Inside(0, srcY + j) || !to.Inside(0, y + j))
            continue;
        for (int i = 0; i < w; ++i) {
            if (!from.Inside(srcX + i, srcY + j) || !to.Inside(x + i, y + j))
                continue;
            // Byte 2 of a stored pixel is its red, the channel GetRValue reads in the DC path;
            // that red is the map's grey level k.
            int k = from.At(srcX + i, srcY + j)[2];
            // A white map pixel (255) leaves the target pixel as it is.
            if (k >= 255)
                continue;
            BYTE* p = to.At(x + i, y + j);
            to.Write(p, effects::Shade(CDibPixels::Read(p), k));
        }
    }
    source->Unlock();
    Unlock();
    return true;
}

void CDibBitmap::RotateFrom(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY, int degrees,
                            RECT* bounds) {
    // A null source draws nothing. Otherwise the pixel-memory path is tried first, and the DC loop
    // below runs only when it declines.
    if (!source || RotateDirect(source, x, y, w, h, srcX, srcY, degrees, bounds))
        return;
    {
        // The inner braces bound the life of the draw scope and its DC.
        CDrawScope scope(*this);
        CBitmapDC& dc = scope.DC();
        effects::Rotation rot(w, h, degrees);
        int sw = w, sh = h;
        effects::ClampSource(&sw, &sh, source->GetWidth(), source->GetHeight(), srcX, srcY);
        source->BeginDraw();
        // When the scope has no DC nothing is drawn, yet bounds is still filled in below.
        for (int Y = rot.minY; Y <= rot.maxY && dc.m_hDC; ++Y) {
            for (int X = rot.minX; X <= rot.maxX; ++X) {
                double sx, sy;
                rot.MapBack(X, Y, &sx, &sy);
                int ix, iy;
                if (!effects::SourceCell(sx, sy, sw, sh, &ix, &iy))
                    continue;
                // The right and lower neighbours are read whether or not they count; the flags
                // passed to Bilinear decide that.
                COLORREF p = source->GetPixel(srcX + ix, srcY + iy);
                COLORREF r = source->GetPixel(srcX + ix + 1, srcY + iy);
                COLORREF d = source->GetPixel(srcX + ix, srcY + iy + 1);
                COLORREF c = effects::Bilinear(p, r, d, sx - ix, sy - iy, ix + 1 < sw, iy + 1 < sh);
                ::SetPixelV(dc.m_hDC, X + x - rot.minX, Y + y - rot.minY, c);
            }
        }
        source->EndDraw();
        if (bounds) {
            bounds->left = x;
            bounds->top = y;
            bounds->right = rot.maxX + x - rot.minX + 1;
            bounds->bottom = rot.maxY + y - rot.minY + 1;
        }
    }
}

void CDibBitmap::ShadeFrom(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY) {
    if (!source || ShadeDirect(source, x, y, w, h, srcX, srcY))
        return;
    {
        CDrawScope scope(*this);
        CBitmapDC& dc = scope.DC();
        effects::ShadeSize(&w, &h, source->GetWidth(), source->GetHeight(), srcX, srcY);
        source->BeginDraw();
        for (int j = 0; j < h && dc.m_hDC; ++j) {
            for (int i = 0; i < w; ++i) {
                int k = GetRValue(source->GetPixel(srcX + i, srcY + j));
                if (k >= 255)
                    continue;
                // The target pixel is read back through this bitmap's own DC and written again
                // shaded.
                COLORREF c = ::GetPixel(dc.m_hDC, x + i, y + j);
                ::SetPixelV(dc.m_hDC, x + i, y + j, effects::Shade(c, k));
            }
        }
        source->EndDraw();
    }
}

void CDibBitmap::FitFrom(CDibBitmap* source, int x, int y, int w, int h, DWORD rop) {
    // A null or empty source leaves the bitmap unchanged.
    if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0)
        return;
    // FitInto places the source's proportions inside (x, y, w, h). StretchTo then draws the whole
    // source into that rectangle, and when the source has a mask, Draw uses its two-pass blit
    // there instead of rop.
    effects::Fit fit = effects::FitInto(source->GetWidth(), source->GetHeight(), x, y, w, h);
    {
        CDrawScope scope(*this);
        CBitmapDC& dc = scope.DC();
        if (dc.m_hDC)
            source->StretchTo(&dc, fit.x, fit.y, fit.w, fit.h, 0, 0, source->GetWidth(), source->GetHeight(), rop);
    }
}
