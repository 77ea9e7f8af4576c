/*
 * Checks the bitmap effects by drawing onto a target filled with kBack and reading each pixel back
 * with GetPixel. Rotation is compared against ExpectedRotated, which recomputes the
 * rotate-about-centre, map-back and blend rule by hand. It is also checked against
 * effects::Rotation's own box and MapBack for points that land just outside the source. Shading is
 * checked as a per-channel scaling of the target by the map's red channel, and fitting as an
 * aspect-keeping, centred placement computed by FitInto and drawn by FitFrom.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/DibBitmap.h"
#include "graphics/Effects.h"

namespace {

// Distinct colours always have blue 90, and blends of them stay next to it, so a pixel still equal
// to this colour (blue 0) was never written.
const COLORREF kBack = RGB(0, 200, 0);

// Gives a different colour for each small coordinate, for example (1, 2) gives RGB(60, 150, 90);
// red stays below 256 only for x up to 5 and green only for y up to 3, which covers the 4 by 3 and
// 4 by 2 sources used here.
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
    // At 0 degrees the bounds are the placement itself with right and bottom exclusive: (2, 1)
    // plus 4 by 3 gives {2, 1, 6, 4}.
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

// The rotation worked out by hand from its rule, for a whole-source rectangle at (x, y): the
// colour each destination pixel must get, or kBack where the point maps outside the source.
COLORREF ExpectedRotated(int X, int Y, int w, int h, int x, int y, int degrees, RECT* box) {
    // Rotates about (w/2, h/2), and pi is given to twelve decimals, so cos and sin at multiples of
    // 90 degrees come out a hair away from 0 and 1.
    double t = degrees * 3.141592653589 * (1.0 / 180), cx = w * 0.5, cy = h * 0.5;
    double lo[2] = {1e8, 1e8}, hi[2] = {-1e8, -1e8};
    const int corners[4][2] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    for (const auto& c : corners) {
        double px = cx + std::cos(t) * (c[0] - cx) - std::sin(t) * (c[1] - cy);
        double py = cy + std::sin(t) * (c[0] - cx) + std::cos(t) * (c[1] - cy);
        lo[0] = std::min(lo[0], px), lo[1] = std::min(lo[1], py);
        hi[0] = std::max(hi[0], px), hi[1] = std::max(hi[1], py);
    }
    // static_cast truncates toward zero, so a corner a hair below a whole number falls one lower.
    // At 0 degrees a 4 by 3 source has exact corners 0..3 by 0..2, and the box placed at (2, 1)
    // becomes {2, 1, 6, 4}.
    int minX = static_cast<int>(lo[0]), minY = static_cast<int>(lo[1]);
    int maxX = static_cast<int>(hi[0]), maxY = static_cast<int>(hi[1]);
    *box = RECT{x, y, maxX + x - minX + 1, maxY + y - minY + 1};
    int sxInt = X - x + minX, syInt = Y - y + minY; // back to the rotated frame
    // Points outside the rotated box are never written, so they keep the target's colour.
    if (sxInt < minX || sxInt > maxX || syInt < minY || syInt > maxY)
        return kBack;
    // Rotating by -t maps the point back into source coordinates; at 0 degrees these are just the
    // integer offsets.
    double sx = cx + std::cos(-t) * (sxInt - cx) - std::sin(-t) * (syInt - cy);
    double sy = cy + std::sin(-t) * (sxInt - cx) + std::cos(-t) * (syInt - cy);
    // A point just left of or above the source (between -1 and 0) lies outside it too.
    int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
    // Truncation sends anything in (-1, 0) to 0, so the signs of sx and sy must be tested, not
    // only ix and iy.
    if (sx < 0 || sy < 0 || ix < 0 || iy < 0 || ix >= w || iy >= h)
        return kBack;
    // The fractions lie in 0..255. At 0 degrees both are 0 and each blend below returns c
    // unchanged, since 0 × n / 255 + c × 255 / 255 = c.
    int fx = static_cast<int>((sx - ix) * 255), fy = static_cast<int>((sy - iy) * 255);
    COLORREF p = Distinct(ix, iy);
    int c[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
    // The right neighbour is used only inside the source; in the last column the pixel is taken
    // unblended.
    if (ix + 1 < w) {
        COLORREF r = Distinct(ix + 1, iy);
        const int rc[3] = {GetRValue(r), GetGValue(r), GetBValue(r)};
        for (int k = 0; k < 3; ++k)
            c[k] = fx * rc[k] / 255 + c[k] * (255 - fx) / 255;
    }
    // The vertical step blends the horizontal result with the plain pixel below, not the diagonal
    // one, and is skipped in the last row.
    if (iy + 1 < h) {
        COLORREF d = Distinct(ix, iy + 1);
        const int dc[3] = {GetRValue(d), GetGValue(d), GetBValue(d)};
        for (int k = 0; k < 3; ++k)
            c[k] = fy * dc[k] / 255 + c[k] * (255 - fy) / 255;
    }
    return RGB(c[0], c[1], c[2]);
}

TEST(Effects, RotateByNinetyTurnsTheBoxAndEveryPixel) {
    CDibBitmap source, target;
    ASSERT_TRUE(source.CreateBlank(24, 4, 2));
    Fill(source, 4, 2);
    ASSERT_TRUE(target.CreateBlank(24, 10, 10));
    target.FillSolidRect(0, 0, 10, 10, kBack);
    RECT bounds;
    target.RotateFrom(&source, 3, 3, 4, 2, 0, 0, 90, &bounds);
    // A 4 by 2 source turned a quarter gives a box about 2 wide and 4 tall; one pixel of slack
    // covers corners that truncate a hair below a whole number.
    EXPECT_LE(std::abs(bounds.right - bounds.left - 2), 1);
    EXPECT_LE(std::abs(bounds.bottom - bounds.top - 4), 1);
    EXPECT_EQ(3, bounds.left);
    EXPECT_EQ(3, bounds.top);
    RECT box;
    int written = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Every call rewrites box with the same value, so after the loop it holds the
            // hand-computed bounds.
            COLORREF expected = ExpectedRotated(x, y, 4, 2, 3, 3, 90, &box);
            written += expected != kBack;
            EXPECT_EQ(expected, target.GetPixel(x, y)) << x << "," << y;
        }
    // Right and bottom must equal the hand rule exactly, even where the size checks above allowed
    // slack.
    EXPECT_EQ(bounds.right, box.right);
    EXPECT_EQ(bounds.bottom, box.bottom);
    EXPECT_GE(written, 6); // the turned image, not an empty box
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
    // The library's own Rotation supplies the box and the back-mapping, so only the choice of
    // written points is being tested.
    effects::Rotation rot(w, h, 30);
    int nearMisses = 0, inside = 0;
    for (int Y = rot.minY; Y <= rot.maxY; ++Y)
        for (int X = rot.minX; X <= rot.maxX; ++X) {
            double sx, sy;
            rot.MapBack(X, Y, &sx, &sy);
            bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
            // A near miss is not inside, yet both coordinates are above -1, so at least one lies
            // in (-1, 0), the range that truncation turns into 0.
            bool nearMiss = !in && sx > -1 && sy > -1 && sx < w && sy < h;
            nearMisses += nearMiss;
            inside += in;
            COLORREF got = target.GetPixel(X + x - rot.minX, Y + y - rot.minY);
            // The source is solid red, so any written pixel differs from kBack whatever the blend
            // weights.
            if (in)
                EXPECT_NE(kBack, got) << X << "," << Y;
            else
                EXPECT_EQ(kBack, got) << X << "," << Y << " maps to " << sx << "," << sy;
        }
    // This guards the premise: without near misses the loop would prove nothing about them.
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
    // The expected values match floor(channel × red / 255); for red 128 that gives 200 → 100, 100
    // → 50 and 51 → 25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        CDibBitmap grey, target;
        ASSERT_TRUE(grey.CreateBlank(24, 2, 2));
        grey.FillSolidRect(0, 0, 2, 2, c.grey);
        ASSERT_TRUE(target.CreateBlank(24, 4, 4));
        target.FillSolidRect(0, 0, 4, 4, RGB(200, 100, 51));
        // Width and height 0 draw the whole 2 by 2 map at (1, 1): (1, 1) and (2, 2) are shaded,
        // while (3, 3) just outside is left alone.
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
    // Source column 5 lies beyond the 2-wide map, so nothing overlaps; because the map is black,
    // any drawn pixel would show.
    target.ShadeFrom(&grey, 0, 0, 4, 4, 5, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(kBack, target.GetPixel(x, y));
}

TEST(Effects, FitKeepsTheAspectRatio) {
    // Keeping 2:1 inside a 100 by 100 box at (10, 20) gives 100 by 50, centred vertically at 20 +
    // (100 - 50) / 2 = 45.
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
    // These are the first and last covered pixels, (10, 45) and (10 + 99, 45 + 49).
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(10, 45));
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(109, 94));
    // One row above, one row below (45 + 50) and one column to the right (10 + 100) of the image
    // must keep kBack.
    EXPECT_EQ(kBack, target.GetPixel(10, 44));
    EXPECT_EQ(kBack, target.GetPixel(10, 95));
    EXPECT_EQ(kBack, target.GetPixel(110, 60));
}
