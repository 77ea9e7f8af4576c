// Masks of every depth and orientation, and drawing through them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "DrawTarget.h"
#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"

namespace {

// 4 x 2 image: red in the top-left and bottom-right, the rest blue.
void PaintPattern(CDibBitmap& b) {
    b.FillSolidRect(0, 0, 4, 2, RGB(0, 0, 255));
    b.SetPixel(0, 0, kRed);
    b.SetPixel(3, 1, kRed);
}

bool MaskBit(CBitmap* mask, int x, int y, int h) {
    BITMAP bm;
    mask->GetBitmap(&bm);
    const BYTE* row = static_cast<const BYTE*>(bm.bmBits) + bm.bmWidthBytes * (h - 1 - y);
    return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

// A blank bitmap stored bottom-up, or top-down (a negative height in the header it is made from).
bool CreateOriented(CDibBitmap& b, int bits, int w, int h, bool topDown) {
    BITMAPINFO* info = nullptr;
    int size = 0;
    if (!BuildInfo(bits, &info, &size, w, topDown ? -h : h))
        return false;
    bool ok = b.CreateDib(info, nullptr) != 0;
    std::free(info);
    return ok;
}

} // namespace

// ---- masks -------------------------------------------------------------------------------------

TEST(DibMask, TwentyFourBitKeyAndBlackenedPixels) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 2));
    PaintPattern(b);
    b.SetTransparentColor(kRed);
    ASSERT_NE(nullptr, b.GetMask());
    ::GdiFlush();
    // The key bytes of red in memory are 00 00 FF; exactly the red pixels are now black.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            bool red = (x == 0 && y == 0) || (x == 3 && y == 1);
            const BYTE* p = b.GetPixelAddress(x, y);
            if (red)
                EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << "," << y;
            else
                EXPECT_TRUE(p[0] == 0xFF && p[1] == 0 && p[2] == 0) << x << "," << y;
            EXPECT_EQ(red, MaskBit(b.GetMask(), x, y, 2)) << x << "," << y;
        }
}

TEST(DibMask, MaskByDepth) {
    // 32 and 16 bits use the raw key, 8 and 4 bits the nearest palette index; 1 bit gets no mask.
    for (int bits : {32, 16, 8, 4, 1}) {
        SCOPED_TRACE(bits);
        CDibBitmap b;
        ASSERT_TRUE(b.CreateBlank(bits, 4, 2));
        b.FillSolidRect(0, 0, 4, 2, RGB(255, 255, 255));
        b.SetPixel(1, 0, RGB(0, 0, 255));
        b.SetPixel(2, 1, RGB(0, 0, 255));
        COLORREF key = b.GetPixel(1, 0); // what the depth stores for blue
        b.SetTransparentColor(key);
        if (bits == 1) {
            EXPECT_EQ(nullptr, b.GetMask());
            continue;
        }
        ASSERT_NE(nullptr, b.GetMask());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                bool keyed = (x == 1 && y == 0) || (x == 2 && y == 1);
                EXPECT_EQ(keyed, MaskBit(b.GetMask(), x, y, 2)) << x << "," << y;
                if (keyed)
                    EXPECT_EQ(RGB(0, 0, 0), b.GetPixel(x, y));
                else
                    EXPECT_EQ(RGB(255, 255, 255), b.GetPixel(x, y));
            }
    }
}

TEST(DibMask, EveryBuilderFollowsTheBitmapsOwnOrientation) {
    // 10 x 3, white, with the whole top row and a few scattered pixels blue: rows that are not
    // alike and a row that crosses a byte of the mask.
    const int w = 10, h = 3;
    auto keyed = [](int x, int y) { return y == 0 || (x * 7 + y * 3) % 5 == 0; };
    struct Case {
        int bits;
        bool topDown;
    } cases[] = {{32, false}, {32, true}, {24, false}, {24, true}, {16, false},
                 {16, true},  {8, false}, {8, true},   {4, false}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << (c.topDown ? " bits, top-down" : " bits, bottom-up"));
        CDibBitmap b;
        ASSERT_TRUE(CreateOriented(b, c.bits, w, h, c.topDown));
        b.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (keyed(x, y))
                    b.SetPixel(x, y, RGB(0, 0, 255));
        b.SetTransparentColor(b.GetPixel(0, 0)); // what the depth stores for blue
        ASSERT_NE(nullptr, b.GetMask());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(keyed(x, y), MaskBit(b.GetMask(), x, y, h)) << x << "," << y;
                EXPECT_EQ(keyed(x, y) ? RGB(0, 0, 0) : RGB(255, 255, 255), b.GetPixel(x, y)) << x << "," << y;
            }
        // Drawn with its mask, the keyed pixels show the target.
        Target t(w, h, kTarget);
        b.DrawTo(&t.dc, 0, 0);
        EXPECT_EQ(kTarget, t.At(4, 0));
        EXPECT_EQ(RGB(255, 255, 255), t.At(4, 1));
    }
}

TEST(DibMask, WideRowsMatchAPixelByPixelReading) {
    // Rows of every width around the eight-pixel groups the builders take at a time, key pixels
    // in runs and alone, and colours whose stored values differ from the key in one byte only.
    const COLORREF colours[] = {RGB(0, 0, 255), RGB(255, 255, 255), RGB(1, 0, 255),
                                RGB(0, 0, 254), RGB(0, 128, 255),   RGB(255, 0, 0)};
    const COLORREF key = colours[0];
    for (int bits : {32, 24, 16, 8, 4})
        for (bool topDown : {false, true})
            for (int w : {1, 7, 8, 9, 15, 16, 17, 33, 67}) {
                SCOPED_TRACE(testing::Message()
                             << bits << " bits, " << (topDown ? "top-down" : "bottom-up") << ", width " << w);
                const int h = 3;
                CDibBitmap b;
                ASSERT_TRUE(CreateOriented(b, bits, w, h, topDown));
                std::vector<COLORREF> before(static_cast<size_t>(w * h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        int pick = (x * 5 + y * 3) % 11 < 4 || (x / 8 + y) % 3 == 0 ? 0 : 1 + (x + 2 * y) % 5;
                        b.SetPixel(x, y, colours[pick]);
                        before[static_cast<size_t>(y * w + x)] = b.GetPixel(x, y);
                    }
                b.SetPixel(0, 0, key);
                COLORREF stored = b.GetPixel(0, 0); // the key as the depth stores it
                before[0] = stored;
                b.SetTransparentColor(key);
                ASSERT_NE(nullptr, b.GetMask());
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        bool keyed = before[static_cast<size_t>(y * w + x)] == stored;
                        EXPECT_EQ(keyed, MaskBit(b.GetMask(), x, y, h)) << x << "," << y;
                        EXPECT_EQ(keyed ? RGB(0, 0, 0) : before[static_cast<size_t>(y * w + x)], b.GetPixel(x, y))
                            << x << "," << y;
                    }
                // A second colour: the mask it replaces (same size, reused) keeps nothing of the first.
                std::vector<COLORREF> now(before.size());
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        now[static_cast<size_t>(y * w + x)] = b.GetPixel(x, y);
                HGDIOBJ firstMask = b.GetMask()->m_hObject;
                COLORREF second = now.back();
                b.SetTransparentColor(second);
                ASSERT_EQ(firstMask, b.GetMask()->m_hObject);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        EXPECT_EQ(now[static_cast<size_t>(y * w + x)] == second, MaskBit(b.GetMask(), x, y, h))
                            << "second colour, " << x << "," << y;
            }
}

TEST(DibMask, IndexedMaskFollowsTheNearestPaletteIndex) {
    // A colour that is not in the 4-bit table keys the nearest entry: 250, 10, 10 is red (9).
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(4, 3, 1));
    b.FillSolidRect(0, 0, 3, 1, RGB(0, 0, 0));
    b.SetPixel(2, 0, RGB(255, 0, 0));
    b.SetTransparentColor(RGB(250, 10, 10));
    ASSERT_NE(nullptr, b.GetMask());
    EXPECT_FALSE(MaskBit(b.GetMask(), 0, 0, 1));
    EXPECT_TRUE(MaskBit(b.GetMask(), 2, 0, 1));
}

TEST(DibMask, DrawingWithAMaskShowsTheTarget) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 2, kNoColour));
    PaintPattern(b);
    b.SetTransparentColor(kRed);
    Target t(6, 4, kTarget);
    b.DrawTo(&t.dc, 1, 1, 0, 0, 0, 0, SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
            bool transparent = (x == 1 && y == 1) || (x == 4 && y == 2);
            COLORREF expected = inside && !transparent ? RGB(0, 0, 255) : kTarget;
            EXPECT_EQ(expected, t.At(x, y)) << x << "," << y;
        }
}

TEST(DibMask, RemovingTheMaskRestoresTheRasterOperation) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 2));
    PaintPattern(b);
    b.SetTransparentColor(kRed);
    b.SetTransparentColor(kNoColour);
    EXPECT_EQ(nullptr, b.GetMask());
    // With no mask the given operation is used: NOTSRCCOPY inverts, blackened pixels become white.
    Target t(4, 2, kTarget);
    b.DrawTo(&t.dc, 0, 0, 0, 0, 0, 0, NOTSRCCOPY);
    EXPECT_EQ(RGB(255, 255, 255), t.At(0, 0));
    EXPECT_EQ(RGB(255, 255, 0), t.At(1, 0));
}
