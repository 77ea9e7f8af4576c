// What the drawing tests draw into: a 24-bit bitmap of one colour, kept selected in a DC.
#pragma once
#include <windows.h>

#include "graphics/BitmapDC.h"
#include "graphics/DibBitmap.h"

inline const COLORREF kRed = RGB(255, 0, 0);
inline const COLORREF kTarget = RGB(0, 200, 0);

// A 24-bit target bitmap of one colour with a memory DC that keeps it selected.
class Target {
public:
    Target(int w, int h, COLORREF colour) {
        bitmap.CreateBlank(24, w, h);
        bitmap.FillSolidRect(0, 0, w, h, colour);
        dc.OpenOn(&bitmap);
    }
    COLORREF At(int x, int y) { return ::GetPixel(dc.m_hDC, x, y); }
    CDibBitmap bitmap;
    CBitmapDC dc;
};
