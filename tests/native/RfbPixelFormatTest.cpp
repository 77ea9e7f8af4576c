// Pixel formats: the wire form, which formats we take, and the compressed pixel sizes of
// ZRLE and Tight.
#include <gtest/gtest.h>

#include <vector>

#include "rfb/PixelFormat.h"

using namespace nxrfb;

// The 16 wire bytes are bits per pixel, depth, the big-endian flag and the true-colour flag, then
// the three maxima as 16-bit values with the high byte first, then the three shifts and three
// bytes of padding. RGB565 is thus 16/16, little-endian, with maxima 31, 63 and 31 at shifts 11, 5
// and 0.
TEST(RfbPixelFormat, WireFormRoundTrip) {
    uint8_t wire[16];
    SPixelFormat::Rgb565().Encode(wire);
    const uint8_t want[16] = {16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(wire, want, 16));
    // Decoding the encoded bytes must give back a format equal to the original, so Encode and
    // Decode agree on every field.
    EXPECT_TRUE(SPixelFormat::Decode(wire) == SPixelFormat::Rgb565());
}

// Each negative case changes one field of a valid format. With redShift 25, the 8-bit red field
// (max 255) would reach bit 33 of a 32-bit pixel.
TEST(RfbPixelFormat, Validity) {
    EXPECT_TRUE(SPixelFormat::Rgb888().Valid());
    EXPECT_TRUE(SPixelFormat::Rgb565().Valid());
    SPixelFormat f = SPixelFormat::Rgb888();
    f.trueColour = false;
    EXPECT_FALSE(f.Valid()) << "colour maps";
    f = SPixelFormat::Rgb888();
    f.bitsPerPixel = 24;
    EXPECT_FALSE(f.Valid());
    f = SPixelFormat::Rgb888();
    f.redMax = 200;
    EXPECT_FALSE(f.Valid()) << "a maximum that is not 2^n-1";
    f = SPixelFormat::Rgb888();
    f.redShift = 25;
    EXPECT_FALSE(f.Valid()) << "a channel beyond the pixel";
}

// With depth 24 and 8-bit channels, CpixelBytes is 3 whether the channels sit in the low three
// bytes or the high three bytes. Depth 32 needs all 4 bytes, and RGB565 stays at its 2 bytes.
// Tight's size follows the same numbers in every case here.
TEST(RfbPixelFormat, CompressedPixelSizes) {
    struct SCase {
        const char* name;
        SPixelFormat format;
        int cpixel, tpixel;
    };
    SPixelFormat high = SPixelFormat::Rgb888();
    high.redShift = 24;
    high.greenShift = 16;
    high.blueShift = 8;
    SPixelFormat deep = SPixelFormat::Rgb888();
    deep.depth = 32;
    SPixelFormat bigEndian = SPixelFormat::Rgb888();
    bigEndian.bigEndian = true;
    const SCase cases[] = {
        {"0x00RRGGBB", SPixelFormat::Rgb888(), 3, 3},
        {"big-endian 0x00RRGGBB", bigEndian, 3, 3},
        {"0xRRGGBB00", high, 3, 3},
        {"depth 32", deep, 4, 4},
        {"RGB565", SPixelFormat::Rgb565(), 2, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPixelConverter pf(c.format);
        EXPECT_EQ(pf.CpixelBytes(), c.cpixel);
        EXPECT_EQ(pf.TpixelBytes(), c.tpixel);
    }
    // The three bytes are the pixel's own, in its byte order: low bytes little-endian first,
    // high bytes of a big-endian pixel first.
    const uint8_t three[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(CPixelConverter(SPixelFormat::Rgb888()).ConvertCpixel(three), 0x332211u);
    EXPECT_EQ(CPixelConverter(bigEndian).ConvertCpixel(three), 0x112233u);
    EXPECT_EQ(CPixelConverter(high).ConvertCpixel(three), 0x332211u);
    SPixelFormat highBig = high;
    highBig.bigEndian = true;
    EXPECT_EQ(CPixelConverter(highBig).ConvertCpixel(three), 0x112233u);
    // Tight's pixel is R, G, B whatever the shifts.
    EXPECT_EQ(CPixelConverter(high).ConvertTpixel(three), 0x112233u);
}

// BGR233 keeps red in bits 0-2, green in bits 3-5 and blue in bits 6-7. A channel at its maximum
// scales up to 0xFF. So 0xFF is white, 0x07 is pure red (red 7 of 7), 0xC0 is pure blue (blue 3 of
// 3) and 0 is black.
TEST(RfbPixelFormat, ConversionScalesEachChannel) {
    SPixelFormat bgr233;
    bgr233.bitsPerPixel = 8;
    bgr233.depth = 8;
    bgr233.redMax = 7;
    bgr233.greenMax = 7;
    bgr233.blueMax = 3;
    bgr233.redShift = 0;
    bgr233.greenShift = 3;
    bgr233.blueShift = 6;
    ASSERT_TRUE(bgr233.Valid());
    const uint8_t px[] = {0xFF, 0x07, 0xC0, 0x00};
    CPixelConverter pf(bgr233);
    EXPECT_EQ(pf.Convert(px), 0xFFFFFFu);
    EXPECT_EQ(pf.Convert(px + 1), 0xFF0000u);
    EXPECT_EQ(pf.Convert(px + 2), 0x0000FFu);
    EXPECT_EQ(pf.Convert(px + 3), 0u);
    // Read big-endian, these bytes give 0x00123456. With red highest, that yields R 0x12, G 0x34
    // and B 0x56.
    const uint8_t be[4] = {0x00, 0x12, 0x34, 0x56};
    SPixelFormat big = SPixelFormat::Rgb888();
    big.bigEndian = true;
    EXPECT_EQ(CPixelConverter(big).Convert(be), 0x123456u);
}

// The row converters against the one-pixel ones, for every kind of format they choose between,
// with random bytes (the fourth byte of 0x00RRGGBB included), every width up to a few SSE
// blocks and the data ending exactly at the last pixel (the sanitizer sees reads past it).
TEST(RfbPixelFormat, RowsMatchThePixelByPixelConversion) {
    SPixelFormat bigEndian = SPixelFormat::Rgb888();
    bigEndian.bigEndian = true;
    SPixelFormat high = SPixelFormat::Rgb888();
    high.redShift = 24;
    high.greenShift = 16;
    high.blueShift = 8;
    SPixelFormat bgr = SPixelFormat::Rgb888();
    bgr.redShift = 0;
    bgr.blueShift = 16;
    SPixelFormat deep = SPixelFormat::Rgb888();
    deep.depth = 32;
    SPixelFormat small = SPixelFormat::Rgb888();
    small.depth = 16;
    small.redMax = 31;
    small.greenMax = 63;
    small.blueMax = 31;
    SPixelFormat big565 = SPixelFormat::Rgb565();
    big565.bigEndian = true;
    SPixelFormat bgr233;
    bgr233.bitsPerPixel = 8;
    bgr233.depth = 8;
    bgr233.redMax = 7;
    bgr233.greenMax = 7;
    bgr233.blueMax = 3;
    bgr233.redShift = 0;
    bgr233.greenShift = 3;
    bgr233.blueShift = 6;
    const struct {
        const char* name;
        SPixelFormat format;
    } cases[] = {
        {"0x00RRGGBB", SPixelFormat::Rgb888()},
        {"big-endian 0x00RRGGBB", bigEndian},
        {"0xRRGGBB00", high},
        {"0x00BBGGRR", bgr},
        {"depth 32", deep},
        {"5-6-5 in 32 bits", small},
        {"RGB565", SPixelFormat::Rgb565()},
        {"big-endian RGB565", big565},
        {"BGR233", bgr233},
    };
    // The fixed-seed linear congruential generator makes every run see the same bytes, so a
    // failure can be reproduced. It returns bits 16-23 of the state because the low bits of such a
    // generator repeat with short periods.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.format.Valid()) << c.name;
        const CPixelConverter pf(c.format);
        // A width of 0 checks that an empty row writes nothing, and each later width leaves a
        // different remainder after whole blocks.
        for (int n = 0; n <= 70; ++n) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << n << " pixels");
            // Each kind pairs a row converter with its one-pixel counterpart and the input size
            // per pixel. The same loop therefore checks the plain, ZRLE and Tight pixel forms.
            struct SKind {
                int bytes;
                void (CPixelConverter::*row)(const uint8_t*, uint32_t*, int) const;
                uint32_t (CPixelConverter::*one)(const uint8_t*) const;
            } kinds[] = {
                {pf.BytesPerPixel(), &CPixelConverter::ConvertRow, &CPixelConverter::Convert},
                {pf.CpixelBytes(), &CPixelConverter::ConvertCpixelRow, &CPixelConverter::ConvertCpixel},
                {pf.TpixelBytes(), &CPixelConverter::ConvertTpixelRow, &CPixelConverter::ConvertTpixel},
            };
            for (const SKind& k : kinds) {
                std::vector<uint8_t> in(static_cast<size_t>(n) * k.bytes);
                for (uint8_t& b : in)
                    b = next();
                // The converter is told n pixels, so the extra slot past them must still hold its
                // guard value afterwards.
                std::vector<uint32_t> out(static_cast<size_t>(n) + 1, 0xDEADBEEFu);
                (pf.*k.row)(in.data(), out.data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(out[i], (pf.*k.one)(in.data() + static_cast<size_t>(i) * k.bytes))
                        << "pixel " << i << " of " << k.bytes << " bytes";
                EXPECT_EQ(out[n], 0xDEADBEEFu) << "nothing written past the row";
            }
        }
    }
}
