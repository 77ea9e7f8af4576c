#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"
#include "graphics/TileGrid.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kTarget = RGB(0, 200, 0);

// A 24-bit target bitmap of one colour with a memory DC that keeps it selected.
class Target {
public:
    Target(int w, int h, COLORREF colour) {
        bitmap.CreateBlank(24, w, h);
        bitmap.FillSolidRect(0, 0, w, h, colour);
        dc.OpenOn(&bitmap);
    }
    COLORREF At(int x, int y) { return ::GetPixel(dc.m_hDC, x, y); }
    CDibBitmap bitmap;
    CBitmapDC dc;
};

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
                 {16, true},  {8, false}, {8, true},   {4, false},  {4, true}};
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
    const COLORREF colours[] = {RGB(0, 0, 255), RGB(255, 255, 255), RGB(1, 0, 255), RGB(0, 0, 254),
                                RGB(0, 128, 255), RGB(255, 0, 0)};
    const COLORREF key = colours[0];
    for (int bits : {32, 24, 16, 8, 4})
        for (bool topDown : {false, true})
            for (int w : {1, 7, 8, 9, 15, 16, 17, 33, 67}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << (topDown ? "top-down" : "bottom-up")
                                                << ", width " << w);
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

// ---- tiles and grid ----------------------------------------------------------------------------

TEST(TileGrid, TilesOfATenByTenBitmap) {
    std::vector<std::tuple<int, int, int, int, int, int>> tiles;
    tiles::ForEachTile(25, 12, 10, 10, 3, 4,
                       [&](int x, int y, int w, int h, int sx, int sy) { tiles.emplace_back(x, y, w, h, sx, sy); });
    std::vector<std::tuple<int, int, int, int, int, int>> expected = {
        {0, 0, 7, 6, 3, 4}, {7, 0, 10, 6, 0, 4}, {17, 0, 8, 6, 0, 4},
        {0, 6, 7, 6, 3, 0}, {7, 6, 10, 6, 0, 0}, {17, 6, 8, 6, 0, 0},
    };
    EXPECT_EQ(expected, tiles);
    int calls = 0;
    tiles::ForEachTile(25, 12, 10, 10, 10, 0, [&](int, int, int, int, int, int) { ++calls; });
    EXPECT_EQ(0, calls); // a source offset outside the bitmap draws nothing (and does not loop)
}

TEST(TileGrid, TileToDrawsTheTiles) {
    // Column 3 of the source is red: with source x 3 it appears at 0 (first tile) and 10, 20.
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 10, 10));
    b.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    b.FillSolidRect(3, 0, 1, 10, kRed);
    Target t(25, 12, kTarget);
    b.TileTo(&t.dc, 0, 0, 25, 12, 3, 4);
    for (int x = 0; x < 25; ++x)
        EXPECT_EQ(x == 0 || x == 10 || x == 20 ? kRed : RGB(0, 0, 255), t.At(x, 11)) << x;
}

TEST(TileGrid, LargeSourcesAreSplitIntoScreenSizedPieces) {
    std::vector<std::tuple<int, int, int, int, int, int, int, int>> pieces;
    auto record = [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
        pieces.emplace_back(dx, dy, dw, dh, sx, sy, sw, sh);
    };
    tiles::ForEachGridPiece(300, 100, 600, 200, 1280, 800, record);
    ASSERT_EQ(1u, pieces.size());
    pieces.clear();
    // 3000 x 1000 on a 1280 x 800 screen: 3 columns, 2 rows; source tiles 1001 x 501.
    tiles::ForEachGridPiece(1500, 500, 3000, 1000, 1280, 800, record);
    ASSERT_EQ(6u, pieces.size());
    EXPECT_EQ(std::make_tuple(0, 0, 501, 251, 0, 0, 1001, 501), pieces[0]);
    EXPECT_EQ(std::make_tuple(1002, 0, 498, 251, 2002, 0, 998, 501), pieces[2]);
    EXPECT_EQ(std::make_tuple(1002, 251, 498, 249, 2002, 501, 998, 499), pieces[5]);
    for (const auto& p : pieces) {
        EXPECT_LE(std::get<6>(p), 1280);
        EXPECT_LE(std::get<7>(p), 800);
    }
    pieces.clear();
    tiles::ForEachGridPiece(0, 100, 600, 200, 1280, 800, record);
    EXPECT_TRUE(pieces.empty());
}

TEST(TileGrid, StretchDrawWithZeroWidthDrawsNothing) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 4));
    b.FillSolidRect(0, 0, 4, 4, kRed);
    CBitmapDC source;
    ASSERT_TRUE(source.OpenOn(&b));
    Target t(8, 8, kTarget);
    b.StretchDraw(&t.dc, 0, 0, 0, 8, &source, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(kTarget, t.At(0, 0));
    b.StretchDraw(&t.dc, 0, 0, 8, 8, &source, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(kRed, t.At(7, 7));
}

TEST(TileGrid, StretchOfASourceWiderThanTheScreen) {
    // 2600 x 4 source: three pieces across; every destination column gets its colour.
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 2600, 4));
    b.FillSolidRect(0, 0, 1300, 4, kRed);
    b.FillSolidRect(1300, 0, 1300, 4, RGB(0, 0, 255));
    Target t(260, 2, kTarget);
    b.StretchTo(&t.dc, 0, 0, 260, 2, 0, 0, 0, 0);
    EXPECT_EQ(kRed, t.At(5, 1));
    EXPECT_EQ(kRed, t.At(100, 1));
    EXPECT_EQ(RGB(0, 0, 255), t.At(200, 1));
    EXPECT_EQ(RGB(0, 0, 255), t.At(255, 0));
}

// ---- palette, DIB drawing, regions -------------------------------------------------------------

TEST(DibDraw, NearestColor) {
    CDibBitmap none;
    EXPECT_EQ(RGB(1, 2, 3), none.NearestColor(RGB(1, 2, 3)));
    CDibBitmap four;
    ASSERT_TRUE(four.CreateBlank(4, 2, 2));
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
    EXPECT_TRUE(b.DrawDib(&dib.dc, 0, 0, 0, 0, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(plain.At(x, y), dib.At(x, y)) << x << "," << y;
    EXPECT_EQ(RGB(200, 200, 200), dib.At(4, 2));
}

TEST(DibDraw, MakeRegion) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 6, 3));
    b.FillSolidRect(0, 0, 6, 3, kRed);
    HRGN empty = b.MakeRegion(kRed);
    ASSERT_NE(nullptr, empty);
    RECT box;
    EXPECT_EQ(NULLREGION, ::GetRgnBox(empty, &box));
    ::DeleteObject(empty);

    b.FillSolidRect(2, 1, 3, 1, RGB(0, 0, 255));
    HRGN region = b.MakeRegion(kRed);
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
    EXPECT_EQ(b.GetBitmapHandle(), ::GetCurrentObject(b.m_drawDC->m_hDC, OBJ_BITMAP));
    b.EndDraw();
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
    target.DrawBitmapInto(&source, 1, 1);
    EXPECT_EQ(RGB(0, 0, 255), target.GetPixel(1, 1));
    EXPECT_EQ(kRed, target.GetPixel(2, 2));
    EXPECT_EQ(kTarget, target.GetPixel(3, 3));
    target.TileBitmapInto(&source, 0, 4, 6, 2);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(x % 2 ? kRed : RGB(0, 0, 255), target.GetPixel(x, 5)) << x;
    target.StretchBitmapInto(&source, 0, 0, 4, 4, 0, 0, 2, 2);
    EXPECT_EQ(kRed, target.GetPixel(3, 3));
    EXPECT_EQ(RGB(0, 0, 255), target.GetPixel(0, 0));
}
