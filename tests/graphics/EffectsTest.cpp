#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "graphics/DibBitmap.h"
#include "graphics/Effects.h"

namespace {

const COLORREF kBack = RGB(0, 200, 0);

COLORREF Distinct(int x, int y) {
    return RGB(20 + x * 40, 30 + y * 60, 90);
}

void Fill(CDibBitmap& b, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Distinct(x, y));
}

} // namespace

TEST(Effects, RotateByZeroCopiesOneToOne) {
    CDibBitmap source, target;
    ASSERT_TRUE(source.CreateBlank(24, 4, 3));
    Fill(source, 4, 3);
    ASSERT_TRUE(target.CreateBlank(24, 10, 10));
    target.FillSolidRect(0, 0, 10, 10, kBack);
    RECT bounds;
    target.RotateFrom(&source, 2, 1, 4, 3, 0, 0, 0, &bounds);
    EXPECT_EQ(2, bounds.left);
    EXPECT_EQ(1, bounds.top);
    EXPECT_EQ(6, bounds.right);
    EXPECT_EQ(4, bounds.bottom);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(inside ? Distinct(x - 2, y - 1) : kBack, target.GetPixel(x, y)) << x << "," << y;
        }
}

TEST(Effects, RotateByNinetyTurnsTheBox) {
    CDibBitmap source, target;
    ASSERT_TRUE(source.CreateBlank(24, 4, 2));
    Fill(source, 4, 2);
    ASSERT_TRUE(target.CreateBlank(24, 10, 10));
    RECT bounds;
    target.RotateFrom(&source, 3, 3, 4, 2, 0, 0, 90, &bounds);
    EXPECT_LE(std::abs(bounds.right - bounds.left - 2), 1);
    EXPECT_LE(std::abs(bounds.bottom - bounds.top - 4), 1);
    EXPECT_EQ(3, bounds.left);
    EXPECT_EQ(3, bounds.top);
}

TEST(Effects, RotatedPointsJustOutsideTheSourceAreLeftAlone) {
    // At 30 degrees some destination pixels map back to a source coordinate between -1 and 0:
    // they lie outside the source and keep the destination's colour, like every other outside
    // point; the points that map inside are written.
    const int w = 6, h = 4, x = 2, y = 2;
    CDibBitmap source, target;
    ASSERT_TRUE(source.CreateBlank(24, w, h));
    source.FillSolidRect(0, 0, w, h, RGB(255, 0, 0));
    ASSERT_TRUE(target.CreateBlank(24, 16, 16));
    target.FillSolidRect(0, 0, 16, 16, kBack);
    target.RotateFrom(&source, x, y, w, h, 0, 0, 30, nullptr);
    effects::Rotation rot(w, h, 30);
    int nearMisses = 0, inside = 0;
    for (int Y = rot.minY; Y <= rot.maxY; ++Y)
        for (int X = rot.minX; X <= rot.maxX; ++X) {
            double sx, sy;
            rot.MapBack(X, Y, &sx, &sy);
            bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
            bool nearMiss = !in && sx > -1 && sy > -1 && sx < w && sy < h;
            nearMisses += nearMiss;
            inside += in;
            COLORREF got = target.GetPixel(X + x - rot.minX, Y + y - rot.minY);
            if (in)
                EXPECT_NE(kBack, got) << X << "," << Y;
            else
                EXPECT_EQ(kBack, got) << X << "," << Y << " maps to " << sx << "," << sy;
        }
    EXPECT_GT(nearMisses, 0) << "the angle gives points between -1 and 0";
    EXPECT_GT(inside, 10);
}

TEST(Effects, ShadeMultipliesByTheRedChannel) {
    struct Case {
        COLORREF grey;
        COLORREF expected;
    } cases[] = {
        {RGB(255, 255, 255), RGB(200, 100, 51)}, // white changes nothing
        {RGB(128, 0, 0), RGB(100, 50, 25)},      // 128 halves, rounding down
        {RGB(0, 255, 255), RGB(0, 0, 0)},        // only red counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        CDibBitmap grey, target;
        ASSERT_TRUE(grey.CreateBlank(24, 2, 2));
        grey.FillSolidRect(0, 0, 2, 2, c.grey);
        ASSERT_TRUE(target.CreateBlank(24, 4, 4));
        target.FillSolidRect(0, 0, 4, 4, RGB(200, 100, 51));
        target.ShadeFrom(&grey, 1, 1, 0, 0, 0, 0);
        EXPECT_EQ(c.expected, target.GetPixel(1, 1));
        EXPECT_EQ(c.expected, target.GetPixel(2, 2));
        EXPECT_EQ(RGB(200, 100, 51), target.GetPixel(3, 3));
    }
}

TEST(Effects, ShadeFromBeyondTheSourceDrawsNothing) {
    CDibBitmap grey, target;
    ASSERT_TRUE(grey.CreateBlank(24, 2, 2));
    grey.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 0));
    ASSERT_TRUE(target.CreateBlank(24, 4, 4));
    target.FillSolidRect(0, 0, 4, 4, kBack);
    target.ShadeFrom(&grey, 0, 0, 4, 4, 5, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(kBack, target.GetPixel(x, y));
}

TEST(Effects, FitKeepsTheAspectRatio) {
    effects::Fit fit = effects::FitInto(200, 100, 10, 20, 100, 100);
    EXPECT_EQ(10, fit.x);
    EXPECT_EQ(45, fit.y);
    EXPECT_EQ(100, fit.w);
    EXPECT_EQ(50, fit.h);

    CDibBitmap source, target;
    ASSERT_TRUE(source.CreateBlank(24, 200, 100));
    source.FillSolidRect(0, 0, 200, 100, RGB(255, 0, 0));
    ASSERT_TRUE(target.CreateBlank(24, 130, 130));
    target.FillSolidRect(0, 0, 130, 130, kBack);
    target.FitFrom(&source, 10, 20, 100, 100);
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(10, 45));
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(109, 94));
    EXPECT_EQ(kBack, target.GetPixel(10, 44));
    EXPECT_EQ(kBack, target.GetPixel(10, 95));
    EXPECT_EQ(kBack, target.GetPixel(110, 60));
}
