// The list control's grid of tiles, as pure arithmetic: how many columns, how large a tile,
// which rows show, where a point falls, and where the keys move the current item. A tile is
// the remote screen (4:3 box) above a band of two text lines.
#pragma once

namespace nxocx {

struct STileGeometry {
    int columns = 1;
    int tileWidth = 0; // the whole tile, margins included
    int tileHeight = 0;
    int screenHeight = 0; // the screen box inside the tile (its width is tileWidth - 2 * margin)
    int rowsShown = 1;    // whole rows that fit the height at once
    int rows = 0;         // rows of the whole list
};

constexpr int kTileMargin = 4;     // around each tile's contents
constexpr int kTileTextBand = 36;  // two text lines under the screen
constexpr int kTileMinWidth = 168; // below this the grid pages instead of shrinking
constexpr int kTileMaxWidth = 640;

// The largest tiles that show all count items in width x height; when they would come out
// narrower than kTileMinWidth, tiles of that width and as many columns as fit (the view then
// pages through the rows).
STileGeometry LayOutTiles(int width, int height, int count);

// The first row shown so that row `row` is visible, given the current first row.
int FirstRowShowing(const STileGeometry& g, int firstRow, int row);

// The first row of the next page for auto-scroll: one page on, back to 0 after the last.
int NextPageRow(const STileGeometry& g, int firstRow);

// The item index at (x, y) of the control with firstRow at the top, or -1.
int TileAt(const STileGeometry& g, int firstRow, int count, int x, int y);

enum class ETileKey { Left, Right, Up, Down, Next, Previous, Home, End, PageUp, PageDown };
// The new current item after a key; the current one stays when the key leads nowhere. With no
// current item (-1) any key selects the first.
int MoveCurrent(const STileGeometry& g, int current, int count, ETileKey key);

} // namespace nxocx
