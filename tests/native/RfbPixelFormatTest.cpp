// Pixel formats: the wire form, which formats we take, and the compressed pixel sizes of
// ZRLE and Tight.
#include <gtest/gtest.h>

#include "rfb/PixelFormat.h"

using namespace nxrfb;

TEST(RfbPixelFormat, WireFormRoundTrip) {
    uint8_t wire[16];
    SPixelFormat::Rgb565().Encode(wire);
    const uint8_t want[16] = {16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(wire, want, 16));
    EXPECT_TRUE(SPixelFormat::Decode(wire) == SPixelFormat::Rgb565());
}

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
    const uint8_t be[4] = {0x00, 0x12, 0x34, 0x56};
    SPixelFormat big = SPixelFormat::Rgb888();
    big.bigEndian = true;
    EXPECT_EQ(CPixelConverter(big).Convert(be), 0x123456u);
}
