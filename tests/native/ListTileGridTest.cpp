// The list control's grid arithmetic: layout, paging, hit tests and key moves.
#include <gtest/gtest.h>

#include "component/TileGrid.h"

using namespace nxocx;

// With 64 items in 800 × 600 the grid has 4 columns and 3 rows shown, and 64 / 4 = 16 rows, so it
// pages; a 100 × 100 area narrower than a tile gets a single column.
TEST(ListTileGrid, TheLayoutShowsEveryItemWhenItCanAndPagesOtherwise) {
    const struct {
        int width, height, count;
        int columns, rowsShown, rows;
    } cases[] = {
        {800, 600, 1, 1, 1, 1},    {800, 600, 4, 2, 2, 2},   {1280, 800, 4, 2, 2, 2}, {800, 600, 9, 3, 3, 3},
        {1280, 1024, 16, 4, 4, 4}, {800, 600, 64, 4, 3, 16}, {100, 100, 3, 1, 1, 3}, // narrower than a tile: one
                                                                                     // column, paging
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.count);
        STileGeometry g = LayOutTiles(c.width, c.height, c.count);
        EXPECT_EQ(c.columns, g.columns);
        EXPECT_EQ(c.rowsShown, g.rowsShown);
        EXPECT_EQ(c.rows, g.rows);
        // The grid never runs wider than the area, except that an area under 12 pixels wide is
        // measured as 12.
        EXPECT_LE(g.columns * g.tileWidth, c.width < 12 ? 12 : c.width);
        // Only when every row is shown must the rows fit the height; a paged grid may have more
        // rows than the area holds.
        if (g.rows <= g.rowsShown) { // all shown: they fit the height
            EXPECT_LE(g.rows * g.tileHeight, c.height);
        }
        // The picture height is three quarters of the tile width less a margin on each side, a 4:3
        // shape truncated by integer division.
        EXPECT_EQ((g.tileWidth - 2 * kTileMargin) * 3 / 4, g.screenHeight);
    }
    // Degenerate sizes still give a usable grid.
    for (int side : {0, -5, 1}) {
        // Zero, negative and one-pixel areas with no items still give at least one column, one
        // shown row and a positive tile width.
        STileGeometry g = LayOutTiles(side, side, 0);
        EXPECT_GE(g.columns, 1);
        EXPECT_GE(g.rowsShown, 1);
        EXPECT_GT(g.tileWidth, 0);
    }
}

TEST(ListTileGrid, PagesAdvanceAndWrapAndTheCurrentRowIsKeptInView) {
    STileGeometry g = LayOutTiles(800, 600, 64); // 4 columns, 3 rows shown, 16 rows
    // A page moves the first shown row on by rowsShown (3): 12 + 3 = 15 is still a row, while from
    // 15 the next page would start past row 15 and wraps to 0.
    EXPECT_EQ(3, NextPageRow(g, 0));
    EXPECT_EQ(15, NextPageRow(g, 12));
    EXPECT_EQ(0, NextPageRow(g, 15));
    STileGeometry all = LayOutTiles(800, 600, 4);
    EXPECT_EQ(0, NextPageRow(all, 0)); // nothing to page
    // FirstRowShowing keeps the first shown row when the current row is visible, scrolls down so
    // row 3 becomes the last of three shown (first row 1), scrolls up so row 5 is on top, and
    // leaves the view alone for current row -1.
    EXPECT_EQ(0, FirstRowShowing(g, 0, 2));
    EXPECT_EQ(1, FirstRowShowing(g, 0, 3));
    EXPECT_EQ(5, FirstRowShowing(g, 9, 5));
    EXPECT_EQ(9, FirstRowShowing(g, 9, -1));
}

TEST(ListTileGrid, APointFindsItsTile) {
    // Six items in 800 × 600 give 3 columns, so tile index = row × 3 + column.
    STileGeometry g = LayOutTiles(800, 600, 6);
    ASSERT_EQ(3, g.columns);
    EXPECT_EQ(0, TileAt(g, 0, 6, 1, 1));
    // A point in the second column of the second row is tile 1 × 3 + 1 = 4.
    EXPECT_EQ(4, TileAt(g, 0, 6, g.tileWidth + 5, g.tileHeight + 5));
    // With only 5 items the third column of the second row would be index 5, which does not exist.
    EXPECT_EQ(-1, TileAt(g, 0, 5, 2 * g.tileWidth + 5, g.tileHeight + 5)); // no sixth item
    EXPECT_EQ(-1, TileAt(g, 0, 6, 3 * g.tileWidth + 1, 1));                // right of the grid
    EXPECT_EQ(-1, TileAt(g, 0, 6, -1, 4));
    // Scrolled by one row, the top-left tile is row 1, that is 1 × 3 = 3.
    EXPECT_EQ(3, TileAt(g, 1, 6, 1, 1)); // scrolled by a row
}

// With 4 columns, Left and Right stay within a row, Up and Down move by 4 and stop at the edges,
// Next and Previous wrap, and a page moves by 4 × 3 = 12.
TEST(ListTileGrid, KeysMoveTheCurrentItemAndStopAtTheEdges) {
    STileGeometry g = LayOutTiles(800, 600, 64); // 4 columns, 3 rows shown
    ASSERT_EQ(4, g.columns);
    const struct {
        int current, count;
        ETileKey key;
        int expected;
    } cases[] = {
        {5, 64, ETileKey::Left, 4},       {4, 64, ETileKey::Left, 4},    {5, 64, ETileKey::Right, 6},
        {7, 64, ETileKey::Right, 7},      {5, 64, ETileKey::Up, 1},      {1, 64, ETileKey::Up, 1},
        {5, 64, ETileKey::Down, 9},       {62, 64, ETileKey::Down, 62},  {63, 64, ETileKey::Next, 0},
        {0, 64, ETileKey::Previous, 63},  {5, 64, ETileKey::Home, 0},    {5, 64, ETileKey::End, 63},
        {5, 64, ETileKey::PageDown, 17},  {17, 64, ETileKey::PageUp, 5}, {6, 64, ETileKey::PageUp, 2},
        {58, 64, ETileKey::PageDown, 62}, {8, 10, ETileKey::Right, 9},   {9, 10, ETileKey::Right, 9},
        {-1, 64, ETileKey::Down, 0},      {3, 0, ETileKey::Down, -1},    {99, 10, ETileKey::Up, 0},
    };
    for (const auto& c : cases) {
        // The key is printed as its number, since the enum has no stream output.
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.count << " key " << static_cast<int>(c.key));
        EXPECT_EQ(c.expected, MoveCurrent(g, c.current, c.count, c.key));
    }
}
