// Palette matching, DIB drawing and regions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "DrawTarget.h"
#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"

TEST(DibDraw, NearestColor) {
    CDibBitmap none;
    // With no palette, the colour comes back unchanged.
    EXPECT_EQ(RGB(1, 2, 3), none.NearestColor(RGB(1, 2, 3)));
    CDibBitmap four;
    ASSERT_TRUE(four.CreateBlank(4, 2, 2));
    // A blank 4-bit bitmap's table has pure red as the closest entry to 250, 10, 10.
    EXPECT_EQ(RGB(255, 0, 0), four.NearestColor(RGB(250, 10, 10)));
}

TEST(DibDraw, DrawDibMatchesAPlainCopy) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixel(x, y, RGB(x * 50, y * 100, 200));
    Target plain(5, 3, kTarget), dib(5, 3, kTarget);
    b.DrawTo(&plain.dc, 0, 0);
    // Zero sizes and source offsets draw the whole bitmap, as DrawTo does.
    EXPECT_TRUE(b.DrawDib(&dib.dc, 0, 0, 0, 0, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(plain.At(x, y), dib.At(x, y)) << x << "," << y;
    // At x = 4 and y = 2 the fill gives x * 50 = 200, y * 100 = 200, and blue 200.
    EXPECT_EQ(RGB(200, 200, 200), dib.At(4, 2));
}

TEST(DibDraw, MakeRegion) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 6, 3));
    b.FillSolidRect(0, 0, 6, 3, kRed);
    // The region covers only pixels that differ from the colour given, so an all-red bitmap gives
    // an empty region, not a null one.
    HRGN empty = b.MakeRegion(kRed);
    ASSERT_NE(nullptr, empty);
    RECT box;
    EXPECT_EQ(NULLREGION, ::GetRgnBox(empty, &box));
    ::DeleteObject(empty);

    b.FillSolidRect(2, 1, 3, 1, RGB(0, 0, 255));
    HRGN region = b.MakeRegion(kRed);
    // The 3 x 1 blue strip is the only non-red area, so the box is the half-open range 2..5 by
    // 1..2.
    EXPECT_EQ(SIMPLEREGION, ::GetRgnBox(region, &box));
    EXPECT_EQ(2, box.left);
    EXPECT_EQ(1, box.top);
    EXPECT_EQ(5, box.right);
    EXPECT_EQ(2, box.bottom);
    ::DeleteObject(region);

    CDibBitmap nothing;
    EXPECT_EQ(nullptr, nothing.MakeRegion(kRed));
}

// ---- drawing a bitmap whose batch is open, and drawing other bitmaps into one ------------------

TEST(DibDraw, DrawToDuringTheBitmapsOwnBatch) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 3, 3));
    b.BeginDraw();
    b.FillSolidRect(0, 0, 3, 3, kRed);
    Target t(4, 4, kTarget);
    b.DrawTo(&t.dc, 1, 1); // the batch DC lets the bitmap go for the copy and takes it back
    b.SetPixel(0, 0, RGB(0, 0, 255));
    // After the copy, the batch DC again holds the bitmap, so drawing can go on inside the open
    // batch.
    EXPECT_EQ(b.GetBitmapHandle(), ::GetCurrentObject(b.m_drawDC->m_hDC, OBJ_BITMAP));
    b.EndDraw();
    // The 3 x 3 copy at 1, 1 covers the target up to 3, 3, and drawing happened before EndDraw.
    EXPECT_EQ(kRed, t.At(3, 3));
    EXPECT_EQ(kTarget, t.At(0, 0));
    EXPECT_EQ(RGB(0, 0, 255), b.GetPixel(0, 0));
}

TEST(DibDraw, OtherBitmapsDrawnInto) {
    CDibBitmap source;
    ASSERT_TRUE(source.CreateBlank(24, 2, 2));
    source.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
    source.SetPixel(1, 1, kRed);
    CDibBitmap target;
    ASSERT_TRUE(target.CreateBlank(24, 6, 6));
    target.FillSolidRect(0, 0, 6, 6, kTarget);
    // Source pixel 1, 1 (red) lands at 2, 2. Pixel 3, 3 lies outside the 2 x 2 copy.
    target.DrawBitmapInto(&source, 1, 1);
    EXPECT_EQ(RGB(0, 0, 255), target.GetPixel(1, 1));
    EXPECT_EQ(kRed, target.GetPixel(2, 2));
    EXPECT_EQ(kTarget, target.GetPixel(3, 3));
    // Tiling the 2 x 2 source over rows 4 and 5 puts source row 1 on target row 5, which
    // alternates blue and red.
    target.TileBitmapInto(&source, 0, 4, 6, 2);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(x % 2 ? kRed : RGB(0, 0, 255), target.GetPixel(x, 5)) << x;
    // Stretching 2x doubles each source pixel, so target 3, 3 maps to source 1, 1, which is red.
    target.StretchBitmapInto(&source, 0, 0, 4, 4, 0, 0, 2, 2);
    EXPECT_EQ(kRed, target.GetPixel(3, 3));
    EXPECT_EQ(RGB(0, 0, 255), target.GetPixel(0, 0));
}
