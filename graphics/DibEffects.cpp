// Pixel effects drawn from another CDibBitmap: rotation with bilinear smoothing, shading through
// a grey map and an aspect-preserving fit.
#include <cmath>

#include "graphics/DibBitmap.h"
#include "graphics/DrawScope.h"
#include "graphics/Effects.h"

void CDibBitmap::RotateFrom(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY, int degrees,
                            RECT* bounds) {
    if (!source)
        return;
    {
        CDrawScope scope(*this);
        CBitmapDC& dc = scope.DC();
        effects::Rotation rot(w, h, degrees);
        int sw = w, sh = h;
        effects::ClampSource(&sw, &sh, source->GetWidth(), source->GetHeight(), srcX, srcY);
        source->BeginDraw();
        for (int Y = rot.minY; Y <= rot.maxY && dc.m_hDC; ++Y) {
            for (int X = rot.minX; X <= rot.maxX; ++X) {
                double sx, sy;
                rot.MapBack(X, Y, &sx, &sy);
                int ix, iy;
                if (!effects::SourceCell(sx, sy, sw, sh, &ix, &iy))
                    continue;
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
    if (!source)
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
                COLORREF c = ::GetPixel(dc.m_hDC, x + i, y + j);
                ::SetPixelV(dc.m_hDC, x + i, y + j, effects::Shade(c, k));
            }
        }
        source->EndDraw();
    }
}

void CDibBitmap::FitFrom(CDibBitmap* source, int x, int y, int w, int h, DWORD rop) {
    if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0)
        return;
    effects::Fit fit = effects::FitInto(source->GetWidth(), source->GetHeight(), x, y, w, h);
    {
        CDrawScope scope(*this);
        CBitmapDC& dc = scope.DC();
        if (dc.m_hDC)
            source->StretchTo(&dc, fit.x, fit.y, fit.w, fit.h, 0, 0, source->GetWidth(), source->GetHeight(), rop);
    }
}
