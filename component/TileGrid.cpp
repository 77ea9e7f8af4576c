/*
 * Lays out the list control's tile grid from the control's size and item count, keeping no state
 * of its own. LayOutTiles returns an STileGeometry that every other function here takes, so it
 * must be recomputed whenever the size or count changes before rows, hits or key moves are worked
 * out. Items sit row by row, index = row * columns + column, and scrolling, paging, hit testing
 * and key movement all work on that index.
 */
#include "component/TileGrid.h"

namespace nxocx {
namespace {

// Example: tileWidth 168 gives a 160-wide screen box 120 high and a tile 120 + 36 + 8 = 164 high.
// A width not above the two margins gives a zero screen height. The screen height goes out through
// the pointer.
int TileHeightFor(int tileWidth, int* screenHeight) {
    int screenWidth = tileWidth - 2 * kTileMargin;
    *screenHeight = screenWidth > 0 ? screenWidth * 3 / 4 : 0;
    return *screenHeight + kTileTextBand + 2 * kTileMargin;
}

} // namespace

// Tries each column count from 1 to count. For each, the tile is limited by the width per column
// and by the width at which all rows fit the height, and is capped at kTileMaxWidth; the widest
// wins, and ties keep fewer columns. Example 800x600, 4 items: 1 column gives 149, 2 give min(400,
// 349) = 349, 3 give 266, 4 give 200, so 2 columns of 349.
STileGeometry LayOutTiles(int width, int height, int count) {
    STileGeometry g;
    // Raising sizes and count to 1 keeps the divisions valid and gives an empty list a layout.
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    if (count < 1)
        count = 1;
    int bestWidth = 0, bestColumns = 1;
    for (int columns = 1; columns <= count; ++columns) {
        int rows = (count + columns - 1) / columns;
        int byWidth = width / columns;
        // The width at which rows tiles fill the height: screen 3/4 of its width, plus the band.
        int perRow = height / rows - kTileTextBand - 2 * kTileMargin;
        int byHeight = perRow > 0 ? perRow * 4 / 3 + 2 * kTileMargin : 0;
        int tile = byWidth < byHeight ? byWidth : byHeight;
        if (tile > kTileMaxWidth)
            tile = kTileMaxWidth;
        if (tile > bestWidth) {
            bestWidth = tile;
            bestColumns = columns;
        }
    }
    // All items cannot fit at a usable size. The grid takes as many kTileMinWidth columns as the
    // width holds (at least one), or the whole width when even one does not fit, but never less
    // than the margins plus 4. rows then exceeds rowsShown and the view pages.
    if (bestWidth < kTileMinWidth) {
        bestColumns = width / kTileMinWidth > 0 ? width / kTileMinWidth : 1;
        bestWidth = width / bestColumns < kTileMinWidth ? width / bestColumns : kTileMinWidth;
        if (bestWidth < 2 * kTileMargin + 4)
            bestWidth = 2 * kTileMargin + 4;
    }
    g.columns = bestColumns;
    g.tileWidth = bestWidth;
    g.tileHeight = TileHeightFor(bestWidth, &g.screenHeight);
    // At least one row counts as shown, even when a tile is taller than the control.
    g.rowsShown = height / g.tileHeight > 0 ? height / g.tileHeight : 1;
    g.rows = (count + g.columns - 1) / g.columns;
    return g;
}

// Scrolls the least: a row above the view becomes the first, a row below becomes the last shown,
// and a negative row leaves the view as it is.
int FirstRowShowing(const STileGeometry& g, int firstRow, int row) {
    if (row < 0)
        return firstRow;
    if (row < firstRow)
        return row;
    if (row >= firstRow + g.rowsShown)
        return row - g.rowsShown + 1;
    return firstRow;
}

// Example: rows 5, rowsShown 2 step 0, 2, 4 and then back to 0, since 4 + 2 >= 5.
int NextPageRow(const STileGeometry& g, int firstRow) {
    if (g.rows <= g.rowsShown)
        return 0;
    int next = firstRow + g.rowsShown;
    return next >= g.rows ? 0 : next;
}

// A point right of the last column gives -1. y is not bounded by rowsShown, so a point below the
// shown rows maps to a later item if one exists. The index is formed in 64 bits.
int TileAt(const STileGeometry& g, int firstRow, int count, int x, int y) {
    if (x < 0 || y < 0 || g.tileWidth <= 0 || g.tileHeight <= 0)
        return -1;
    int column = x / g.tileWidth;
    int row = firstRow + y / g.tileHeight;
    if (column >= g.columns)
        return -1;
    long long index = static_cast<long long>(row) * g.columns + column;
    return index < count ? static_cast<int>(index) : -1;
}

// Left and Right stop at the row's edges, and Up and Down at the list's ends. Next and Previous
// wrap over the whole list. PageUp and PageDown move by a page of columns * rowsShown items.
int MoveCurrent(const STileGeometry& g, int current, int count, ETileKey key) {
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return 0;
    int columns = g.columns > 0 ? g.columns : 1;
    int page = columns * (g.rowsShown > 0 ? g.rowsShown : 1);
    int next = current;
    switch (key) {
    case ETileKey::Left:
        next = current % columns > 0 ? current - 1 : current;
        break;
    case ETileKey::Right:
        next = current % columns < columns - 1 && current + 1 < count ? current + 1 : current;
        break;
    case ETileKey::Up:
        next = current - columns >= 0 ? current - columns : current;
        break;
    case ETileKey::Down:
        next = current + columns < count ? current + columns : current;
        break;
    case ETileKey::Next:
        next = current + 1 < count ? current + 1 : 0;
        break;
    case ETileKey::Previous:
        next = current > 0 ? current - 1 : count - 1;
        break;
    case ETileKey::Home:
        next = 0;
        break;
    case ETileKey::End:
        next = count - 1;
        break;
    case ETileKey::PageUp:
        // Less than a page from the top, it lands in the same column of row 0.
        next = current - page >= 0 ? current - page : current % columns;
        break;
    case ETileKey::PageDown:
        if (current + page < count)
            next = current + page;
        else {
            // The last row, same column when it has one.
            int lastRowStart = (count - 1) / columns * columns;
            next = lastRowStart + current % columns < count ? lastRowStart + current % columns : count - 1;
        }
        break;
    }
    return next;
}

} // namespace nxocx
