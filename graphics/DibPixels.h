// Direct access to the pixel memory of our own 24 and 32 bpp DIB sections, read and written as
// GetPixel and SetPixelV of a DC on the bitmap would (internal to the library's drawing files).
#pragma once
#include <windows.h>

#include <cstddef>

#include "graphics/DibBitmap.h"
#include "graphics/GlyphRender.h"

// Rows either way round in memory; y counts from the top.
struct CDibPixels {
    BYTE* bits = nullptr;
    std::ptrdiff_t rowStep = 0; // from one image row to the one below it
    int width = 0, height = 0, bytes = 0;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    BYTE* At(int x, int y) const { return bits + rowStep * y + static_cast<std::ptrdiff_t>(x) * bytes; }
    static COLORREF Read(const BYTE* p) { return RGB(p[2], p[1], p[0]); }
    // The fourth byte of a 32 bpp pixel becomes 0, as SetPixelV leaves it.
    void Write(BYTE* p, COLORREF c) const {
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        if (bytes == 4)
            p[3] = 0;
    }

    // The bitmap's pixel memory, when it is a DIB section holding plain 24 or 32 bpp pixels and
    // no drawing batch (with its own clipping and modes) is open on it. Call GdiFlush before use.
    bool Open(const CDibBitmap& bitmap) {
        const BITMAPINFO* info = bitmap.m_info;
        if (!bitmap.m_hObject || !bitmap.m_bits || !info || bitmap.m_drawDC || bitmap.m_width <= 0 ||
            bitmap.m_height <= 0 || info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1)
            return false;
        int bpp = info->bmiHeader.biBitCount;
        if (bpp != 24 && bpp != 32)
            return false;
        std::ptrdiff_t stride = ((static_cast<std::ptrdiff_t>(bitmap.m_width) * bpp + 31) / 32) * 4;
        BYTE* memory = static_cast<BYTE*>(bitmap.m_bits);
        width = bitmap.m_width;
        height = bitmap.m_height;
        bytes = bpp / 8;
        bits = bitmap.m_topDown ? memory : memory + stride * (bitmap.m_height - 1);
        rowStep = bitmap.m_topDown ? stride : -stride;
        return true;
    }
};

// The outline text renderer's surface on such memory: outside the bitmap nothing is written
// and CLR_INVALID is read, as on a DC.
class CDibPixelSurface : public glyph::PixelSurface {
public:
    explicit CDibPixelSurface(const CDibPixels& pixels) : m_pixels(pixels) {}
    glyph::Colour GetPixel(int x, int y) override {
        return m_pixels.Inside(x, y) ? CDibPixels::Read(m_pixels.At(x, y)) : CLR_INVALID;
    }
    void SetPixel(int x, int y, glyph::Colour colour) override {
        if (m_pixels.Inside(x, y))
            m_pixels.Write(m_pixels.At(x, y), colour);
    }
    bool Memory(glyph::PixelMemory* memory) override {
        *memory = {m_pixels.bits, m_pixels.rowStep, m_pixels.width, m_pixels.height, m_pixels.bytes};
        return true;
    }

private:
    CDibPixels m_pixels;
};
