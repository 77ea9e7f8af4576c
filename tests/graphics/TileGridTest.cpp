// Tiled and split stretching copies: the grid arithmetic and what it draws.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "DrawTarget.h"
#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"
#include "graphics/TileGrid.h"

// Destination 25 x 12 from a 10 x 10 bitmap starting at source 3,4: the first column is 10 - 3 = 7
// wide, then a full 10, then the 8 left over. Rows are 10 - 4 = 6, then the remaining 6. Source
// offsets are zero after the first tile.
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
    // A source x equal to the bitmap width leaves a first tile of zero width, which must yield no
    // tiles at all.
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
    // Row 11 lies in the second tile row, whose source y is 0; x 0, 10 and 20 all read source
    // column 3.
    b.TileTo(&t.dc, 0, 0, 25, 12, 3, 4);
    for (int x = 0; x < 25; ++x)
        EXPECT_EQ(x == 0 || x == 10 || x == 20 ? kRed : RGB(0, 0, 255), t.At(x, 11)) << x;
}

TEST(TileGrid, LargeSourcesAreSplitIntoScreenSizedPieces) {
    std::vector<std::tuple<int, int, int, int, int, int, int, int>> pieces;
    auto record = [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
        pieces.emplace_back(dx, dy, dw, dh, sx, sy, sw, sh);
    };
    // A 600 x 200 source fits the 1280 x 800 screen, so it is copied as one piece.
    tiles::ForEachGridPiece(300, 100, 600, 200, 1280, 800, record);
    ASSERT_EQ(1u, pieces.size());
    pieces.clear();
    // 3000 x 1000 on a 1280 x 800 screen: 3 columns, 2 rows; source tiles 1001 x 501.
    tiles::ForEachGridPiece(1500, 500, 3000, 1000, 1280, 800, record);
    // The last column takes the remaining 3000 - 2002 = 998 source columns and the last row 1000 -
    // 501 = 499 rows, as the expectations below show.
    ASSERT_EQ(6u, pieces.size());
    EXPECT_EQ(std::make_tuple(0, 0, 501, 251, 0, 0, 1001, 501), pieces[0]);
    EXPECT_EQ(std::make_tuple(1002, 0, 498, 251, 2002, 0, 998, 501), pieces[2]);
    EXPECT_EQ(std::make_tuple(1002, 251, 498, 249, 2002, 501, 998, 499), pieces[5]);
    for (const auto& p : pieces) {
        EXPECT_LE(std::get<6>(p), 1280);
        EXPECT_LE(std::get<7>(p), 800);
    }
    pieces.clear();
    // A zero destination width yields no pieces.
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
    // The zero-width copy must leave the target colour; the full copy right after shows that the
    // source itself draws.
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
    // The zero source size is expected to give the whole 2600-column bitmap scaled to 260, so
    // columns 0 to 129 come from the red half and 130 to 259 from the blue.
    b.StretchTo(&t.dc, 0, 0, 260, 2, 0, 0, 0, 0);
    EXPECT_EQ(kRed, t.At(5, 1));
    EXPECT_EQ(kRed, t.At(100, 1));
    EXPECT_EQ(RGB(0, 0, 255), t.At(200, 1));
    EXPECT_EQ(RGB(0, 0, 255), t.At(255, 0));
}
