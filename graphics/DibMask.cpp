// Putting a CDibBitmap on another device context: plain, stretched, tiled, with a transparency
// mask; palette use, DIB drawing and regions.
#include <windows.h>

#include <emmintrin.h>
#include <vfw.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"
#include "graphics/TileGrid.h"

// ---- mask ---------------------------------------------------------------------------------------

void CDibBitmap::SetTransparentColor(COLORREF colour) {
    // Without pixel memory or a header nothing changes, not even an existing mask.
    if (!m_bits || !m_info)
        return;
    int bits = BitCount();
    // A builder reuses the mask it replaces when that has the bitmap's size.
    if (colour == kNoColour || (bits != 32 && bits != 24 && bits != 16 && bits != 8 && bits != 4)) {
        // No key, or a depth without a builder below, leaves the bitmap with no mask.
        m_mask.DeleteObject();
        return;
    }
    // The 32, 24 and 16 bpp builders compare raw stored pixel values, while 8 and 4 bpp compare
    // palette indices.
    switch (bits) {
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
// The memory of a mask for this bitmap, all bits set: the current mask's when it is a 1-bit DIB
// section of this size stored bottom-up, otherwise that of a new one made in fresh (which the
// caller then takes as its mask). Null when no mask can be had; the old one is then gone.
BYTE* CDibBitmap::MaskBitsFor(CDibBitmap& fresh) {
    DIBSECTION section;
    if (m_mask.m_hObject && ::GetObjectA(m_mask.m_hObject, sizeof section, &section) == sizeof section &&
        section.dsBm.bmBits && section.dsBmih.biBitCount == 1 && section.dsBmih.biWidth == m_width &&
        section.dsBmih.biHeight == m_height) {
        ::GdiFlush();
        // The flush ahead of the fill keeps queued GDI drawing into the mask from landing after
        // it. The byte count is one 1 bpp row's stride times the height.
        std::memset(section.dsBm.bmBits, 0xFF, static_cast<size_t>(DibStride(1, m_width)) * m_height);
        return static_cast<BYTE*>(section.dsBm.bmBits);
    }
    m_mask.DeleteObject();
    // The new mask lives in fresh until TakeMask moves it over.
    return BuildMaskFrom(fresh) ? static_cast<BYTE*>(fresh.GetBits()) : nullptr;
}

void CDibBitmap::TakeMask(CDibBitmap& fresh) {
    // An empty fresh means the old mask was reused in place, and it is kept.
    if (!fresh.m_hObject)
        return;
    m_mask.DeleteObject();
    // Detach takes the handle out of fresh, so destroying fresh leaves the mask alive; m_mask owns
    // it from here on.
    m_mask.CGdiObject::Attach(fresh.Detach());
}

int CDibBitmap::BuildMaskFrom(CDibBitmap& mask) {
    BITMAPINFO* info = nullptr;
    int size = 0;
    // BuildInfo allocates a 1 bpp header at this bitmap's size. It is freed with std::free right
    // after CreateDib, whether or not that succeeded.
    if (!BuildInfo(1, &info, &size, m_width, m_height))
        return 0;
    int ok = mask.CreateDib(info, nullptr, kNoColour);
    std::free(info);
    if (!ok || !mask.GetBits())
        return 0;
    // Every bit starts set, the all-transparent state the walkers build on.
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
        // Stored row 0 of a top-down bitmap is the image's top, which is the mask's last stored
        // row. With height 4, stored row 0 pairs with mask row 3.
        int maskRow = topDown ? height - 1 - stored : stored;
        return mask + static_cast<size_t>(maskStride) * maskRow;
    }
};

// The walkers compare sixteen or eight pixels at once (SSE2, present on every x64 processor)
// and write each mask byte once: its bits, 0x80 for the group's first pixel, are set for the
// key pixels (the mask starts all set). Rows end with the pixels one by one.

// Bit j to bit 7 - j: the compare results have the group's first pixel in bit 0.
struct BitOrder {
    BYTE reversed[256];
    // For example, 0x01 becomes 0x80 and 0x06 becomes 0x60.
    BitOrder() {
        for (int v = 0; v < 256; ++v) {
            BYTE r = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (v & (1 << bit))
                    r = static_cast<BYTE>(r | (0x80 >> bit));
            reversed[v] = r;
        }
    }
};
const BYTE* Reversed() {
    // A function-local static, so the table is built on the first call only.
    static const BitOrder order;
    return order.reversed;
}

// The mask byte of the last group of a row: key bits for the pixels there, the rest set.
inline BYTE MaskByte(BYTE keyed, int pixels) {
    // Bits past the last pixel stay set. For 3 pixels, 0xFF >> 3 is 0x1F, and the key bits go in
    // 0xE0.
    return static_cast<BYTE>(keyed | (0xFF >> pixels));
}

// A pixel of Bytes bytes equal to the key becomes 0 (black); 1 when it was the key.
template <int Bytes> inline bool TakeKey(BYTE* p, const BYTE (&key)[4]) {
    // All bytes are compared before any is cleared, so a partial match leaves the pixel as it was.
    for (int b = 0; b < Bytes; ++b)
        if (p[b] != key[b])
            return false;
    for (int b = 0; b < Bytes; ++b)
        p[b] = 0;
    return true;
}

template <int Bytes> void WalkRest(BYTE* p, BYTE* m, int x, int width, const BYTE (&key)[4]) {
    // x is a multiple of 8 when the vector loops hand over. So each pass fills one whole mask
    // byte, m[x >> 3], from up to eight pixels.
    for (; x < width; x += 8) {
        int n = width - x < 8 ? width - x : 8;
        BYTE keyed = 0;
        for (int k = 0; k < n; ++k, p += Bytes)
            if (TakeKey<Bytes>(p, key))
                keyed = static_cast<BYTE>(keyed | (0x80 >> k));
        m[x >> 3] = MaskByte(keyed, n);
    }
}

void Walk32(const MaskRows& rows, int width, const BYTE (&key)[4]) {
    const BYTE* reversed = Reversed();
    uint32_t key32;
    std::memcpy(&key32, key, 4);
    // The key's four raw bytes, the fourth included, fill every lane, so a pixel matches only when
    // all four of its stored bytes match.
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key32));
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        int x = 0;
        for (; x + 8 <= width; x += 8, p += 32) {
            __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            __m128i e0 = _mm_cmpeq_epi32(v0, keys), e1 = _mm_cmpeq_epi32(v1, keys);
            // Each 32-bit compare result is all ones or all zeros, and movemask_ps takes one sign
            // bit per lane. Pixels 0 to 3 land in bits 0 to 3, and pixels 4 to 7 in bits 4 to 7.
            int bits = _mm_movemask_ps(_mm_castsi128_ps(e0)) | (_mm_movemask_ps(_mm_castsi128_ps(e1)) << 4);
            if (bits) {
                // Key pixels are cleared to zero, so the later SRCPAINT pass adds nothing where
                // the mask keeps the destination. Groups with no match are not written back.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_andnot_si128(e0, v0));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_andnot_si128(e1, v1));
            }
            // Full groups overwrite the mask byte, so non-key bits become 0.
            m[x >> 3] = reversed[bits];
        }
        WalkRest<4>(p, m, x, width, key);
    }
}

// Sixteen pixels are 48 bytes: three loads compared against the key repeated in the three
// phases; a pixel is the key when its three byte flags are all set.
void Walk24(const MaskRows& rows, int width, const BYTE (&key)[4]) {
    const BYTE* reversed = Reversed();
    alignas(16) BYTE pattern[48];
    for (int j = 0; j < 48; ++j)
        pattern[j] = key[j % 3];
    // 16 and 32 are 1 and 2 modulo 3. So k1 and k2 begin at the key's second and third byte,
    // matching where the loads at p + 16 and p + 32 begin within a pixel.
    const __m128i k0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
    const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
    const __m128i k2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        int x = 0;
        for (; x + 16 <= width; x += 16, p += 48) {
            // Bit n of same is set when byte n of the 48 equals the key byte for that position.
            uint64_t same =
                static_cast<uint64_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k0))) |
                static_cast<uint64_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), k1)))
                    << 16 |
                static_cast<uint64_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), k2)))
                    << 32;
            // Shifting folds a pixel's three flags onto its first byte's bit: whole bit 3j is set
            // only when bytes 3j, 3j + 1 and 3j + 2 all match. Other bits of whole are not used.
            uint64_t whole = same & (same >> 1) & (same >> 2);
            unsigned keyed = 0;
            // 0x249249249249 holds bits 0, 3, and so on up to 45, the sixteen first-byte
            // positions.
            if (whole & 0x249249249249ull) { // a pixel's first byte flag, with both others
                for (int j = 0; j < 16; ++j)
                    if ((whole >> (3 * j)) & 1) {
                        keyed |= 1u << j;
                        p[3 * j] = p[3 * j + 1] = p[3 * j + 2] = 0;
                    }
            }
            // Sixteen pixels fill two mask bytes, with pixels 0 to 7 in the first.
            m[x >> 3] = reversed[keyed & 0xFF];
            m[(x >> 3) + 1] = reversed[keyed >> 8];
        }
        WalkRest<3>(p, m, x, width, key);
    }
}

void Walk16(const MaskRows& rows, int width, const BYTE (&key)[4]) {
    const BYTE* reversed = Reversed();
    // The two key bytes form one little-endian 16-bit value, the same way the pixels load.
    const __m128i keys = _mm_set1_epi16(static_cast<short>(key[0] | (key[1] << 8)));
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        int x = 0;
        for (; x + 8 <= width; x += 8, p += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i e = _mm_cmpeq_epi16(v, keys);
            // Packing with saturation turns each 16-bit result (0 or -1) into one byte, and the
            // zero half adds eight zero bytes, so movemask gives pixel k in bit k.
            int bits = _mm_movemask_epi8(_mm_packs_epi16(e, zero));
            if (bits)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_andnot_si128(e, v));
            m[x >> 3] = reversed[bits];
        }
        WalkRest<2>(p, m, x, width, key);
    }
}

void Walk8(const MaskRows& rows, int width, BYTE key, BYTE black) {
    const BYTE* reversed = Reversed();
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    // black is the palette index nearest black, not necessarily 0, so key pixels are rewritten to
    // it rather than cleared.
    const __m128i blacks = _mm_set1_epi8(static_cast<char>(black));
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            __m128i e = _mm_cmpeq_epi8(v, keys);
            int bits = _mm_movemask_epi8(e);
            if (bits)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x),
                                 _mm_or_si128(_mm_andnot_si128(e, v), _mm_and_si128(e, blacks)));
            m[x >> 3] = reversed[bits & 0xFF];
            m[(x >> 3) + 1] = reversed[bits >> 8];
        }
        // The tail is done here rather than in WalkRest because pixels become the black index, not
        // zero.
        for (; x < width; x += 8) {
            int n = width - x < 8 ? width - x : 8;
            BYTE keyed = 0;
            for (int k = 0; k < n; ++k) {
                if (p[x + k] == key) {
                    p[x + k] = black;
                    keyed = static_cast<BYTE>(keyed | (0x80 >> k));
                }
            }
            m[x >> 3] = MaskByte(keyed, n);
        }
    }
}

// Two pixels per byte, high nibble first; the columns run over the row's padding too. Sixteen
// bytes (32 pixels) are split into nibbles in pixel order and compared at once.
void Walk4(const MaskRows& rows, BYTE key, BYTE black) {
    const BYTE* reversed = Reversed();
    BYTE after[256]; // each byte with its key nibbles made black
    // With key 3 and black 0, 0x35 becomes 0x05 and 0x33 becomes 0x00.
    for (int v = 0; v < 256; ++v) {
        BYTE high = static_cast<BYTE>(v >> 4), low = static_cast<BYTE>(v & 0x0F);
        after[v] = static_cast<BYTE>(((high == key ? black : high) << 4) | (low == key ? black : low));
    }
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (int i = 0; i < rows.height; ++i) {
        BYTE* p = rows.Pixels(i);
        BYTE* m = rows.Mask(i);
        int b = 0;
        for (; b + 16 <= rows.stride; b += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b));
            // Shifting 16-bit lanes by 4 brings the next byte's low bits in. The 0x0F mask removes
            // them, leaving each byte's high nibble.
            __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
            __m128i low = _mm_and_si128(v, nibble);
            // Interleaving high with low puts the nibbles in pixel order: bytes 0 to 7 give pixels
            // 0 to 15, and bytes 8 to 15 give pixels 16 to 31.
            int first = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_unpacklo_epi8(high, low), keys));
            int second = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_unpackhi_epi8(high, low), keys));
            if (first | second)
                for (int k = 0; k < 16; ++k)
                    p[b + k] = after[p[b + k]];
            // A byte holds two pixels and a mask byte holds eight, so byte b maps to mask byte b
            // >> 2. For example, b = 16 starts at mask byte 4.
            m[b >> 2] = reversed[first & 0xFF];
            m[(b >> 2) + 1] = reversed[first >> 8];
            m[(b >> 2) + 2] = reversed[second & 0xFF];
            m[(b >> 2) + 3] = reversed[second >> 8];
        }
        for (; b < rows.stride; b += 4) {
            int n = rows.stride - b < 4 ? rows.stride - b : 4;
            BYTE keyed = 0;
            for (int k = 0; k < n; ++k) {
                BYTE v = p[b + k];
                // Byte k holds pixel 2k in its high nibble and pixel 2k + 1 in its low nibble,
                // hence bits 0x80 >> 2k and 0x40 >> 2k.
                if ((v >> 4) == key)
                    keyed = static_cast<BYTE>(keyed | (0x80 >> (2 * k)));
                if ((v & 0x0F) == key)
                    keyed = static_cast<BYTE>(keyed | (0x40 >> (2 * k)));
                p[b + k] = after[v];
            }
            // n bytes are 2n pixels for MaskByte.
            m[b >> 2] = MaskByte(keyed, 2 * n);
        }
    }
}

} // namespace

template <class Pixel> void CDibBitmap::MakeMaskDirect(COLORREF colour, int bytes) {
    CDibBitmap fresh;
    // fresh receives a new mask only when the current one cannot be reused.
    BYTE* maskBits = MaskBitsFor(fresh);
    if (!maskBits)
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
    // raw reads only the first pixel of m_bits, which is image row 0 when top-down and the last
    // row when bottom-up. Of the two rows tried, the other row's writes leave that pixel
    // unchanged, so both reads agree and the loop moves on.
    for (int y : {0, m_height - 1}) {
        COLORREF saved = GetPixel(0, y);
        SetPixel(0, y, colour);
        Pixel withColour = raw();
        SetPixel(0, y, colour ^ 0xFFFFFF);
        Pixel withComplement = raw();
        // The pixel's original colour is put back.
        SetPixel(0, y, saved);
        if (withColour != withComplement) {
            key = withColour;
            found = true;
            break;
        }
    }
    // When neither row gave a key, it is built from the colour itself. 24 bpp stores blue, green
    // and red in byte order, so the channels are swapped to put blue in byte 0.
    if (!found) {
        if (bytes == 3)
            key = static_cast<Pixel>(GetBValue(colour) | (GetGValue(colour) << 8) | (GetRValue(colour) << 16));
        else
            key = static_cast<Pixel>(colour);
    }
    ::GdiFlush();
    // The key is split into bytes, lowest first: 0x00112233 gives 0x33, 0x22, 0x11, 0x00. The 24
    // and 16 bpp walkers use only the first three or two.
    const BYTE keyBytes[4] = {static_cast<BYTE>(key), static_cast<BYTE>(key >> 8),
                              static_cast<BYTE>(static_cast<DWORD>(key) >> 16),
                              static_cast<BYTE>(static_cast<DWORD>(key) >> 24)};
    MaskRows rows = {static_cast<BYTE*>(m_bits), Stride(), maskBits, DibStride(1, m_width), m_height, IsTopDown()};
    if (bytes == 4)
        Walk32(rows, m_width, keyBytes);
    else if (bytes == 3)
        Walk24(rows, m_width, keyBytes);
    else
        Walk16(rows, m_width, keyBytes);
    TakeMask(fresh);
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
    // Without a palette no index can be looked up, so the mask is removed.
    if (!m_palette.m_hObject) {
        m_mask.DeleteObject();
        return;
    }
    CDibBitmap fresh;
    BYTE* maskBits = MaskBitsFor(fresh);
    if (!maskBits)
        return;
    // Pixels holding the palette index nearest the colour become transparent.
    BYTE key = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(colour));
    BYTE black = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(RGB(0, 0, 0)));
    ::GdiFlush();
    MaskRows rows = {static_cast<BYTE*>(m_bits), Stride(), maskBits, DibStride(1, m_width), m_height, IsTopDown()};
    if (bits == 8)
        Walk8(rows, m_width, key, black);
    else
        Walk4(rows, static_cast<BYTE>(key & 0x0F), static_cast<BYTE>(black & 0x0F));
    TakeMask(fresh);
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
    // A null source DC passes a null handle on to StretchBlt.
    HDC from = source ? source->m_hDC : nullptr;
    // The stretch is issued piece by piece as tiles::ForEachGridPiece lays it out from both sizes
    // and the screen's width and height. Each piece's offsets are added to the destination and
    // source origins.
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
    // Saving both DCs lets the colour, stretch mode, palette and selection changes below be undone
    // on the way out.
    int targetState = target->SaveDC();
    CMemoryDC memory(target->m_hDC);
    if (memory.m_hDC) {
        int memoryState = memory.SaveDC();
        RealizePaletteInto(target);
        // DefaultToOwnSize adjusts the sizes; DrawTo and TileTo pass 0 for the source size.
        DefaultToOwnSize(&w, &h, &srcW, &srcH);
        HDC t = target->m_hDC;
        if (m_mask.m_hObject) {
            // Mask bits 0 take the text colour (black), 1 the background colour (white).
            ::SetTextColor(t, RGB(0, 0, 0));
            ::SetBkColor(t, RGB(255, 255, 255));
            // The mask is ANDed first: set bits are white and keep the destination, while clear
            // bits are black and clear it. The image is then ORed in, and since its key pixels
            // were zeroed they leave the kept destination as it was.
            if (flags & kStretch) {
                ::SetStretchBltMode(t, HALFTONE);
                memory.SelectObject(m_mask.m_hObject);
                StretchDraw(target, x, y, w, h, &memory, srcX, srcY, srcW, srcH, SRCAND);
                memory.SelectObject(m_hObject);
                StretchDraw(target, x, y, w, h, &memory, srcX, srcY, srcW, srcH, SRCPAINT);
            } else if (flags & kTile) {
                // Each tile does both passes, selecting the mask and then the image every time.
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
            // Without a mask the image is blitted once with the caller's rop.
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
    // The bitmap goes back into the batch DC so drawing through it can carry on.
    if (m_drawDC && m_drawDC->m_hDC)
        ::SelectObject(m_drawDC->m_hDC, m_hObject);
    Unlock();
}

void CDibBitmap::DrawTo(CDC* target, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    // Source size 0 and no flags make this a plain blit.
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
    // The batch DC is released and restored around the call in the same way as in LockedDraw.
    Lock();
    if (m_drawDC && m_drawDC->m_hDC)
        ::SelectObject(m_drawDC->m_hDC, m_drawDC->m_oldBitmap);
    // DrawState draws the bitmap handle at its full size, with DST_BITMAP added to the flags; its
    // result is returned unchanged.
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
    // A DrawDib session is opened for each call and closed at the end. The value returned is that
    // of DrawDibClose, not of the draw.
    HDRAWDIB dib = ::DrawDibOpen();
    if (!dib)
        return 0;
    // When useSourceSize is false, the source rectangle takes the destination size, so no
    // stretching happens.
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
    // kNoColour falls back to the stored transparent colour.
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
    // With no memory DC, the empty region is returned.
    if (!memory.m_hDC)
        return region;
    int state = memory.SaveDC();
    HGDIOBJ old = memory.SelectObject(m_hObject);
    HRGN piece = ::CreateRectRgn(0, 0, 0, 0);
    // Each maximal run of pixels in a row that differ from colour becomes a one-row rectangle ORed
    // into the region. In a row of key, other, other, key, other, columns 1 to 3 and 4 to 5 are
    // added, with right edges exclusive.
    for (int y = 0; y < bm.bmHeight && piece; ++y) {
        for (int x = 0; x < bm.bmWidth;) {
            // The comparison is on the exact COLORREF that GetPixel returns.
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
    // piece is only a scratch region and is deleted here. If creating it failed, region stays
    // empty.
    if (piece)
        ::DeleteObject(piece);
    if (old)
        memory.SelectObject(old);
    memory.RestoreDC(state);
    // The caller owns the returned region.
    return region;
}
