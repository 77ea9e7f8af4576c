// The server's pixel layout and its conversion to our 0x00RRGGBB.
#pragma once
#include <cstdint>

namespace nxrfb {

struct SPixelFormat {
    uint8_t bitsPerPixel = 32;
    uint8_t depth = 24;
    bool bigEndian = false;
    bool trueColour = true;
    uint16_t redMax = 255, greenMax = 255, blueMax = 255;
    uint8_t redShift = 16, greenShift = 8, blueShift = 0;

    // The 16-byte wire form (ServerInit and SetPixelFormat carry it).
    void Encode(uint8_t out[16]) const;
    static SPixelFormat Decode(const uint8_t in[16]);
    // 1 when we can decode pixels in it: true colour, 8/16/32 bits, depth <= bits, maxima of
    // the form 2^n-1 and each channel inside the pixel.
    bool Valid() const;
    int BytesPerPixel() const { return bitsPerPixel / 8; }
    bool operator==(const SPixelFormat& other) const;

    // The formats the quality levels ask for.
    static SPixelFormat Rgb888(); // 32 bits, depth 24, little-endian, 0x00RRGGBB
    static SPixelFormat Rgb565(); // 16 bits, little-endian
};

// Converts pixels of a valid format to 0x00RRGGBB.
class CPixelConverter {
public:
    explicit CPixelConverter(const SPixelFormat& format);
    const SPixelFormat& Format() const { return m_format; }
    int BytesPerPixel() const { return m_bpp; }
    // The raw pixel value as the wire holds it (bpp bytes, the format's byte order).
    uint32_t Load(const uint8_t* p) const;
    uint32_t ToRgb(uint32_t value) const;
    uint32_t Convert(const uint8_t* p) const { return ToRgb(Load(p)); }
    // n pixels of bpp bytes each into out, as Convert gives them one by one. The way is chosen
    // once per format: a masked copy when the wire form is already ours.
    void ConvertRow(const uint8_t* p, uint32_t* out, int n) const { m_row(*this, p, out, n); }

    // ZRLE's compressed pixel: 3 bytes instead of 4 when the colour fits in either end.
    int CpixelBytes() const { return m_cpixel; }
    uint32_t ConvertCpixel(const uint8_t* p) const;
    void ConvertCpixelRow(const uint8_t* p, uint32_t* out, int n) const { m_cpixelRow(*this, p, out, n); }
    // Tight's pixel: 3 bytes R, G, B for 32 bits depth 24 with 8-bit channels.
    int TpixelBytes() const { return m_tpixel; }
    uint32_t ConvertTpixel(const uint8_t* p) const;
    void ConvertTpixelRow(const uint8_t* p, uint32_t* out, int n) const { m_tpixelRow(*this, p, out, n); }

    using RowFn = void (*)(const CPixelConverter&, const uint8_t*, uint32_t*, int);

private:
    RowFn m_row;
    RowFn m_cpixelRow;
    RowFn m_tpixelRow;
    SPixelFormat m_format;
    int m_bpp;
    int m_cpixel;
    bool m_cpixelHigh; // the 3 bytes are the most significant ones
    int m_tpixel;
};

} // namespace nxrfb
