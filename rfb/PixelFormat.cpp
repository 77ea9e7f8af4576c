/*
 * Reads, writes and checks the 16-byte wire pixel format, and turns pixels in that format into
 * 0x00RRGGBB. CPixelConverter's constructor chooses, once per format, three row functions (for
 * plain pixels, ZRLE's compressed pixels and Tight's pixels) and their byte counts. The Convert*
 * members apply the same rules to single pixels. Fast paths, a masked copy that uses SSE2 when
 * available, are taken only for the exact little-endian 0x00RRGGBB layout. Every other layout goes
 * through ToRgb's shift, mask and scale.
 */
#include "rfb/PixelFormat.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nxrfb {

namespace {

// True for values of the form 2^n-1, where adding 1 clears every set bit: 31 & 32 is 0 but 30 & 31
// is not. 0 is refused.
bool IsMask(uint16_t max) {
    return max != 0 && (max & (max + 1u)) == 0;
}

// Counts bits up to the highest set one, so for a mask this is the n of 2^n-1, e.g. 63 gives 6.
int BitsOf(uint16_t max) {
    int n = 0;
    while (max) {
        ++n;
        max >>= 1;
    }
    return n;
}

// Scales a channel of the given maximum to 0..255.
uint32_t Scale(uint32_t v, uint32_t max) {
    if (max == 255)
        return v;
    // Rounds to the nearest value: with max 31 and v 16, (4080 + 15) / 31 gives 132.
    return (v * 255 + max / 2) / max;
}

uint32_t Load32Le(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // both our targets are little-endian
}

// 0x00RRGGBB on the wire, little-endian: the bytes are ours but for the fourth.
void RowOurs(const CPixelConverter&, const uint8_t* p, uint32_t* out, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    // Four pixels (16 bytes) per iteration; the scalar loop below takes whatever is left.
    for (; i + 4 <= n; i += 4, p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(v, mask));
    }
#endif
    for (; i < n; ++i, p += 4)
        out[i] = Load32Le(p) & 0x00FFFFFFu;
}

// Any other format, with the loading fixed per width and byte order.
template <int Bpp, bool Big> uint32_t LoadAs(const uint8_t* p) {
    // Bpp and Big are template constants, so each instance keeps only one of these branches.
    if (Bpp == 1)
        return p[0];
    if (Bpp == 2)
        return Big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    if (Big)
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    return Load32Le(p);
}

template <int Bpp, bool Big> void RowAny(const CPixelConverter& pf, const uint8_t* p, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i, p += Bpp)
        out[i] = pf.ToRgb(LoadAs<Bpp, Big>(p));
}

// ZRLE's three low bytes of 0x00RRGGBB: four-byte loads but for the last pixel, which may end
// the data.
void CpixelRowOurs(const CPixelConverter&, const uint8_t* p, uint32_t* out, int n) {
    int i = 0;
    // A four-byte load also reads the next pixel's first byte, which the mask removes. The last
    // pixel is built from its own three bytes so the read stays inside the data.
    for (; i + 1 < n; ++i, p += 3)
        out[i] = Load32Le(p) & 0x00FFFFFFu;
    for (; i < n; ++i, p += 3)
        out[i] = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

void CpixelRowAny(const CPixelConverter& pf, const uint8_t* p, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i, p += 3)
        out[i] = pf.ConvertCpixel(p);
}

// Tight's R, G, B.
void TpixelRowThree(const CPixelConverter&, const uint8_t* p, uint32_t* out, int n) {
    int i = 0;
    // The byte swap puts p[0] in the top byte and the shift drops the stray fourth byte, e.g.
    // bytes 11 22 33 xx give 0x112233.
    for (; i + 1 < n; ++i, p += 3)
        out[i] = __builtin_bswap32(Load32Le(p)) >> 8;
    for (; i < n; ++i, p += 3)
        out[i] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

CPixelConverter::RowFn RowFor(const SPixelFormat& f) {
    // Only formats with exactly 8 bits in every channel can take the masked copy.
    const bool eight = f.redMax == 255 && f.greenMax == 255 && f.blueMax == 255;
    switch (f.bitsPerPixel) {
    // 8-bit pixels always go through ToRgb; the default case covers 32 bits, the only other width
    // Valid accepts.
    case 8:
        return RowAny<1, false>;
    case 16:
        return f.bigEndian ? RowAny<2, true> : RowAny<2, false>;
    default:
        if (!f.bigEndian && eight && f.redShift == 16 && f.greenShift == 8 && f.blueShift == 0)
            return RowOurs;
        return f.bigEndian ? RowAny<4, true> : RowAny<4, false>;
    }
}

} // namespace

void SPixelFormat::Encode(uint8_t out[16]) const {
    out[0] = bitsPerPixel;
    out[1] = depth;
    out[2] = bigEndian ? 1 : 0;
    out[3] = trueColour ? 1 : 0;
    out[4] = static_cast<uint8_t>(redMax >> 8);
    out[5] = static_cast<uint8_t>(redMax);
    out[6] = static_cast<uint8_t>(greenMax >> 8);
    out[7] = static_cast<uint8_t>(greenMax);
    out[8] = static_cast<uint8_t>(blueMax >> 8);
    out[9] = static_cast<uint8_t>(blueMax);
    out[10] = redShift;
    out[11] = greenShift;
    out[12] = blueShift;
    // The last three bytes are padding on the wire.
    out[13] = out[14] = out[15] = 0;
}

SPixelFormat SPixelFormat::Decode(const uint8_t in[16]) {
    SPixelFormat f;
    f.bitsPerPixel = in[0];
    f.depth = in[1];
    f.bigEndian = in[2] != 0;
    f.trueColour = in[3] != 0;
    f.redMax = static_cast<uint16_t>(in[4] << 8 | in[5]);
    f.greenMax = static_cast<uint16_t>(in[6] << 8 | in[7]);
    f.blueMax = static_cast<uint16_t>(in[8] << 8 | in[9]);
    f.redShift = in[10];
    f.greenShift = in[11];
    f.blueShift = in[12];
    return f;
}

bool SPixelFormat::Valid() const {
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)
        return false;
    // Colour-map formats are refused, so a palette is never needed.
    if (!trueColour || depth == 0 || depth > bitsPerPixel)
        return false;
    const uint16_t maxes[3] = {redMax, greenMax, blueMax};
    const uint8_t shifts[3] = {redShift, greenShift, blueShift};
    for (int i = 0; i < 3; ++i) {
        // Each max must be 2^n-1 and the shifted channel must fit in the pixel, e.g. in 32 bits a
        // shift of 24 with max 255 passes but a shift of 25 does not.
        if (!IsMask(maxes[i]) || BitsOf(maxes[i]) > 8 + 8) // at most 16 bits a channel
            return false;
        if (shifts[i] + BitsOf(maxes[i]) > bitsPerPixel)
            return false;
    }
    return true;
}

bool SPixelFormat::operator==(const SPixelFormat& o) const {
    return bitsPerPixel == o.bitsPerPixel && depth == o.depth && bigEndian == o.bigEndian &&
           trueColour == o.trueColour && redMax == o.redMax && greenMax == o.greenMax && blueMax == o.blueMax &&
           redShift == o.redShift && greenShift == o.greenShift && blueShift == o.blueShift;
}

SPixelFormat SPixelFormat::Rgb888() {
    return SPixelFormat();
}

SPixelFormat SPixelFormat::Rgb565() {
    SPixelFormat f;
    f.bitsPerPixel = 16;
    f.depth = 16;
    f.redMax = 31;
    f.greenMax = 63;
    f.blueMax = 31;
    f.redShift = 11;
    f.greenShift = 5;
    f.blueShift = 0;
    return f;
}

CPixelConverter::CPixelConverter(const SPixelFormat& format)
    : m_format(format), m_bpp(format.bitsPerPixel / 8), m_cpixel(m_bpp), m_cpixelHigh(false), m_tpixel(m_bpp) {
    m_row = RowFor(format);
    m_cpixelRow = m_row;
    m_tpixelRow = m_row;
    // used holds every bit that any channel can set; if its top byte or its bottom byte is always
    // zero, ZRLE pixels carry only the other three bytes.
    if (format.trueColour && format.bitsPerPixel == 32 && format.depth <= 24) {
        const uint32_t used = static_cast<uint32_t>(format.redMax) << format.redShift |
                              static_cast<uint32_t>(format.greenMax) << format.greenShift |
                              static_cast<uint32_t>(format.blueMax) << format.blueShift;
        // The default 0x00RRGGBB gives used 0x00FFFFFF, so the low three bytes are kept; a
        // 0xRRGGBB00 layout sets m_cpixelHigh instead.
        if ((used & 0xFF000000u) == 0) {
            m_cpixel = 3;
        } else if ((used & 0x000000FFu) == 0) {
            m_cpixel = 3;
            m_cpixelHigh = true;
        }
    }
    // Tight's three-byte pixel needs 8-bit channels, and its bytes are then R, G, B whatever the
    // shifts are.
    if (format.trueColour && format.bitsPerPixel == 32 && format.depth == 24 && format.redMax == 255 &&
        format.greenMax == 255 && format.blueMax == 255)
        m_tpixel = 3;
    if (m_cpixel == 3) {
        // Only the exact default layout can skip ToRgb; every other three-byte layout is rebuilt
        // pixel by pixel through ConvertCpixel.
        const bool ours = !format.bigEndian && !m_cpixelHigh && format.redMax == 255 && format.greenMax == 255 &&
                          format.blueMax == 255 && format.redShift == 16 && format.greenShift == 8 &&
                          format.blueShift == 0;
        m_cpixelRow = ours ? CpixelRowOurs : CpixelRowAny;
    }
    if (m_tpixel == 3)
        m_tpixelRow = TpixelRowThree;
}

// Builds the value in m_format's byte order; a one-byte pixel has no order.
uint32_t CPixelConverter::Load(const uint8_t* p) const {
    switch (m_bpp) {
    case 1:
        return p[0];
    case 2:
        return m_format.bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    default:
        if (m_format.bigEndian)
            return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                   static_cast<uint32_t>(p[2]) << 8 | p[3];
        return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
}

uint32_t CPixelConverter::ToRgb(uint32_t v) const {
    const SPixelFormat& f = m_format;
    const uint32_t r = Scale((v >> f.redShift) & f.redMax, f.redMax);
    const uint32_t g = Scale((v >> f.greenShift) & f.greenMax, f.greenMax);
    const uint32_t b = Scale((v >> f.blueShift) & f.blueMax, f.blueMax);
    // Scale never goes past 255, so the masks only keep each channel inside its own byte.
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

uint32_t CPixelConverter::ConvertCpixel(const uint8_t* p) const {
    if (m_cpixel != 3)
        return Convert(p);
    // The three bytes in the pixel's own byte order.
    uint32_t v = m_format.bigEndian ? (static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2])
                                    : (static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]);
    if (m_cpixelHigh)
        v <<= 8;
    return ToRgb(v);
}

uint32_t CPixelConverter::ConvertTpixel(const uint8_t* p) const {
    if (m_tpixel != 3)
        return Convert(p);
    // R, G, B go in wire order straight into 0x00RRGGBB, and the format's shifts play no part.
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

} // namespace nxrfb
