// Putting a CDibBitmap on another device context: plain, stretched, tiled, with a transparency
// mask; palette use, DIB drawing and regions.
#include <windows.h>

#include <vfw.h>

#include <cstdlib>
#include <cstring>

#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"
#include "graphics/TileGrid.h"

// ---- mask ---------------------------------------------------------------------------------------

void CDibBitmap::SetTransparentColor(COLORREF colour) {
    if (!m_bits || !m_info)
        return;
    m_mask.DeleteObject();
    if (colour == kNoColour)
        return;
    switch (BitCount()) {
    case 32:
        MakeMask32(colour);
        break;
    case 24:
        MakeMask24(colour);
        break;
    case 16:
        MakeMask16(colour);
        break;
    case 8:
        MakeMask8(colour);
        break;
    case 4:
        MakeMask4(colour);
        break;
    default:
        break;
    }
}

// A 1-bit image of the bitmap's size with every bit set (all transparent).
int CDibBitmap::BuildMaskFrom(CDibBitmap& mask) {
    BITMAPINFO* info = nullptr;
    int size = 0;
    if (!BuildInfo(1, &info, &size, m_width, m_height))
        return 0;
    int ok = mask.CreateDib(info, nullptr, kNoColour);
    std::free(info);
    if (!ok || !mask.GetBits())
        return 0;
    mask.SetAllMaskBits();
    return 1;
}

namespace {

// Pairs each stored row of the bitmap with the mask row that shows the same image row. The mask
// is always stored bottom-up; the bitmap either way.
struct MaskRows {
    BYTE* pixels;
    int stride;
    BYTE* mask;
    int maskStride;
    int height;
    bool topDown;
    BYTE* Pixels(int stored) const { return pixels + static_cast<size_t>(stride) * stored; }
    BYTE* Mask(int stored) const {
        int maskRow = topDown ? height - 1 - stored : stored;
        return mask + static_cast<size_t>(maskStride) * maskRow;
    }
};

// AND masks that clear the mask bit of column x (byte x / 8, bit 0x80 shifted right by x mod 8).
constexpr BYTE kClearBit[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

// Pixels of Bytes bytes equal to the key become 0 (black); every other pixel clears its mask bit.
template <int Bytes> void WalkDirect(const MaskRows& rows, int width, const BYTE (&key)[4]) {
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        for (int x = 0; x < width; ++x, p += Bytes) {
            bool match = true;
            for (int b = 0; b < Bytes; ++b)
                match = match && p[b] == key[b];
            if (match) {
                for (int b = 0; b < Bytes; ++b)
                    p[b] = 0;
            } else {
                m[x >> 3] &= kClearBit[x & 7];
            }
        }
    }
}

void Walk8(const MaskRows& rows, int width, BYTE key, BYTE black) {
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        for (int x = 0; x < width; ++x) {
            if (p[x] == key)
                p[x] = black;
            else
                m[x >> 3] &= kClearBit[x & 7];
        }
    }
}

// Two pixels per byte, high nibble first; the columns run over the row's padding too.
void Walk4(const MaskRows& rows, BYTE key, BYTE black) {
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        for (int b = 0, x = 0; b < rows.stride; ++b, x += 2) {
            BYTE byte = p[b];
            if ((byte >> 4) == key)
                byte = static_cast<BYTE>((byte & 0x0F) | (black << 4));
            else
                m[x >> 3] &= kClearBit[x & 7];
            if ((byte & 0x0F) == key)
                byte = static_cast<BYTE>((byte & 0xF0) | black);
            else
                m[(x + 1) >> 3] &= kClearBit[(x + 1) & 7];
            p[b] = byte;
        }
    }
}

} // namespace

template <class Pixel> void CDibBitmap::MakeMaskDirect(COLORREF colour, int bytes) {
    CDibBitmap mask;
    if (!BuildMaskFrom(mask))
        return;
    // The key is the raw value the platform stores for the colour, found by writing it.
    auto raw = [&]() {
        ::GdiFlush();
        Pixel value = 0;
        std::memcpy(&value, m_bits, static_cast<size_t>(bytes));
        return value;
    };
    Pixel key = 0;
    bool found = false;
    for (int y : {0, m_height - 1}) {
        COLORREF saved = GetPixel(0, y);
        SetPixel(0, y, colour);
        Pixel withColour = raw();
        SetPixel(0, y, colour ^ 0xFFFFFF);
        Pixel withComplement = raw();
        SetPixel(0, y, saved);
        if (withColour != withComplement) {
            key = withColour;
            found = true;
            break;
        }
    }
    if (!found) {
        if (bytes == 3)
            key = static_cast<Pixel>(GetBValue(colour) | (GetGValue(colour) << 8) | (GetRValue(colour) << 16));
        else
            key = static_cast<Pixel>(colour);
    }
    ::GdiFlush();
    const BYTE keyBytes[4] = {static_cast<BYTE>(key), static_cast<BYTE>(key >> 8),
                              static_cast<BYTE>(static_cast<DWORD>(key) >> 16),
                              static_cast<BYTE>(static_cast<DWORD>(key) >> 24)};
    MaskRows rows = {static_cast<BYTE*>(m_bits), Stride(), static_cast<BYTE*>(mask.GetBits()),
                     DibStride(1, m_width), m_height, IsTopDown()};
    if (bytes == 4)
        WalkDirect<4>(rows, m_width, keyBytes);
    else if (bytes == 3)
        WalkDirect<3>(rows, m_width, keyBytes);
    else
        WalkDirect<2>(rows, m_width, keyBytes);
    m_mask.DeleteObject();
    m_mask.CGdiObject::Attach(mask.Detach());
}

void CDibBitmap::MakeMask32(COLORREF colour) {
    MakeMaskDirect<DWORD>(colour, 4);
}
void CDibBitmap::MakeMask24(COLORREF colour) {
    MakeMaskDirect<DWORD>(colour, 3);
}
void CDibBitmap::MakeMask16(COLORREF colour) {
    MakeMaskDirect<WORD>(colour, 2);
}

void CDibBitmap::MakeMaskIndexed(COLORREF colour, int bits) {
    if (!m_palette.m_hObject)
        return;
    CDibBitmap mask;
    if (!BuildMaskFrom(mask))
        return;
    BYTE key = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(colour));
    BYTE black = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(RGB(0, 0, 0)));
    ::GdiFlush();
    MaskRows rows = {static_cast<BYTE*>(m_bits), Stride(), static_cast<BYTE*>(mask.GetBits()),
                     DibStride(1, m_width), m_height, IsTopDown()};
    if (bits == 8)
        Walk8(rows, m_width, key, black);
    else
        Walk4(rows, static_cast<BYTE>(key & 0x0F), static_cast<BYTE>(black & 0x0F));
    m_mask.DeleteObject();
    m_mask.CGdiObject::Attach(mask.Detach());
}

void CDibBitmap::MakeMask8(COLORREF colour) {
    MakeMaskIndexed(colour, 8);
}
void CDibBitmap::MakeMask4(COLORREF colour) {
    MakeMaskIndexed(colour, 4);
}

// ---- drawing elsewhere --------------------------------------------------------------------------

void CDibBitmap::StretchDraw(CDC* target, int dstX, int dstY, int dstW, int dstH, CDC* source, int srcX, int srcY,
                             int srcW, int srcH, DWORD rop) {
    if (!target || !target->m_hDC)
        return;
    ::SetStretchBltMode(target->m_hDC, HALFTONE);
    ::SetBrushOrgEx(target->m_hDC, 0, 0, nullptr);
    HDC from = source ? source->m_hDC : nullptr;
    tiles::ForEachGridPiece(dstW, dstH, srcW, srcH, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                            [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
                                ::StretchBlt(target->m_hDC, dstX + dx, dstY + dy, dw, dh, from, srcX + sx, srcY + sy,
                                             sw, sh, rop);
                            });
}

void CDibBitmap::Draw(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, DWORD rop,
                      UINT flags) {
    if (!target || !target->m_hDC || !m_hObject)
        return;
    int targetState = target->SaveDC();
    CMemoryDC memory(target->m_hDC);
    if (memory.m_hDC) {
        int memoryState = memory.SaveDC();
        RealizePaletteInto(target);
        DefaultToOwnSize(&w, &h, &srcW, &srcH);
        HDC t = target->m_hDC;
        if (m_mask.m_hObject) {
            // Mask bits 0 take the text colour (black), 1 the background colour (white).
            ::SetTextColor(t, RGB(0, 0, 0));
            ::SetBkColor(t, RGB(255, 255, 255));
            if (flags & kStretch) {
                ::SetStretchBltMode(t, HALFTONE);
                memory.SelectObject(m_mask.m_hObject);
                StretchDraw(target, x, y, w, h, &memory, srcX, srcY, srcW, srcH, SRCAND);
                memory.SelectObject(m_hObject);
                StretchDraw(target, x, y, w, h, &memory, srcX, srcY, srcW, srcH, SRCPAINT);
            } else if (flags & kTile) {
                tiles::ForEachTile(w, h, m_width, m_height, srcX, srcY,
                                   [&](int dx, int dy, int tw, int th, int sx, int sy) {
                                       memory.SelectObject(m_mask.m_hObject);
                                       ::BitBlt(t, x + dx, y + dy, tw, th, memory.m_hDC, sx, sy, SRCAND);
                                       memory.SelectObject(m_hObject);
                                       ::BitBlt(t, x + dx, y + dy, tw, th, memory.m_hDC, sx, sy, SRCPAINT);
                                   });
            } else {
                memory.SelectObject(m_mask.m_hObject);
                ::BitBlt(t, x, y, w, h, memory.m_hDC, srcX, srcY, SRCAND);
                memory.SelectObject(m_hObject);
                ::BitBlt(t, x, y, w, h, memory.m_hDC, srcX, srcY, SRCPAINT);
            }
        } else {
            memory.SelectObject(m_hObject);
            if (flags & kStretch) {
                ::SetStretchBltMode(t, HALFTONE);
                StretchDraw(target, x, y, w, h, &memory, srcX, srcY, srcW, srcH, rop);
            } else if (flags & kTile) {
                tiles::ForEachTile(w, h, m_width, m_height, srcX, srcY,
                                   [&](int dx, int dy, int tw, int th, int sx, int sy) {
                                       ::BitBlt(t, x + dx, y + dy, tw, th, memory.m_hDC, sx, sy, rop);
                                   });
            } else {
                ::BitBlt(t, x, y, w, h, memory.m_hDC, srcX, srcY, rop);
            }
        }
        memory.RestoreDC(memoryState);
    }
    target->RestoreDC(targetState);
}

void CDibBitmap::LockedDraw(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, DWORD rop,
                            UINT flags) {
    Lock();
    // The batch DC lets go of the bitmap so that it can be selected elsewhere.
    if (m_drawDC && m_drawDC->m_hDC)
        ::SelectObject(m_drawDC->m_hDC, m_drawDC->m_oldBitmap);
    Draw(target, x, y, w, h, srcX, srcY, srcW, srcH, rop, flags);
    if (m_drawDC && m_drawDC->m_hDC)
        ::SelectObject(m_drawDC->m_hDC, m_hObject);
    Unlock();
}

void CDibBitmap::DrawTo(CDC* target, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    LockedDraw(target, x, y, w, h, srcX, srcY, 0, 0, rop, 0);
}
void CDibBitmap::StretchTo(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, DWORD rop) {
    LockedDraw(target, x, y, w, h, srcX, srcY, srcW, srcH, rop, kStretch);
}
void CDibBitmap::TileTo(CDC* target, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    LockedDraw(target, x, y, w, h, srcX, srcY, 0, 0, rop, kTile);
}

int CDibBitmap::DrawStateTo(CDC* target, int x, int y, UINT flags, CBrush* brush) {
    if (!target || !target->m_hDC)
        return 0;
    Lock();
    if (m_drawDC && m_drawDC->m_hDC)
        ::SelectObject(m_drawDC->m_hDC, m_drawDC->m_oldBitmap);
    int result = ::DrawStateA(target->m_hDC, brush ? brush->GetHandle() : nullptr, nullptr,
                              reinterpret_cast<LPARAM>(m_hObject), 0, x, y, m_width, m_height, flags | DST_BITMAP);
    if (m_drawDC && m_drawDC->m_hDC)
        ::SelectObject(m_drawDC->m_hDC, m_hObject);
    Unlock();
    return result;
}

// ---- DIB drawing --------------------------------------------------------------------------------

int CDibBitmap::DrawDib(bool useSourceSize, CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                        int srcH) {
    if (!target || !target->m_hDC || !m_info || !m_bits)
        return 0;
    HDRAWDIB dib = ::DrawDibOpen();
    if (!dib)
        return 0;
    DefaultToOwnSize(&w, &h, &srcW, &srcH);
    ::DrawDibDraw(dib, target->m_hDC, x, y, w, h, &m_info->bmiHeader, m_bits, srcX, srcY, useSourceSize ? srcW : w,
                  useSourceSize ? srcH : h, 0);
    return ::DrawDibClose(dib);
}
int CDibBitmap::DrawDib(CDC* target, int x, int y, int w, int h, int srcX, int srcY) {
    return DrawDib(false, target, x, y, w, h, srcX, srcY, 0, 0);
}
int CDibBitmap::DrawDib(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH) {
    return DrawDib(true, target, x, y, w, h, srcX, srcY, srcW, srcH);
}

// ---- region -------------------------------------------------------------------------------------

HRGN CDibBitmap::MakeRegion(COLORREF colour) {
    if (colour == kNoColour)
        colour = m_transparent;
    if (!m_hObject)
        return nullptr;
    BITMAP bm;
    if (!::GetObjectA(m_hObject, sizeof bm, &bm))
        return nullptr;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return nullptr;
    CMemoryDC memory(nullptr);
    if (!memory.m_hDC)
        return region;
    int state = memory.SaveDC();
    HGDIOBJ old = memory.SelectObject(m_hObject);
    HRGN piece = ::CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < bm.bmHeight && piece; ++y) {
        for (int x = 0; x < bm.bmWidth;) {
            if (::GetPixel(memory.m_hDC, x, y) == colour) {
                ++x;
                continue;
            }
            int x0 = x;
            while (x < bm.bmWidth && ::GetPixel(memory.m_hDC, x, y) != colour)
                ++x;
            ::SetRectRgn(piece, x0, y, x, y + 1);
            ::CombineRgn(region, region, piece, RGN_OR);
        }
    }
    if (piece)
        ::DeleteObject(piece);
    if (old)
        memory.SelectObject(old);
    memory.RestoreDC(state);
    return region;
}
