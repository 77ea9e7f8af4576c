// Tile and grid arithmetic for tiled and split stretching copies. No platform headers.
#pragma once

namespace tiles {

// Covers a w x h destination with tiles of a bmW x bmH image, the first row and column starting
// at source (srcX, srcY), the others at 0. Calls f(dstX, dstY, width, height, srcX, srcY) with
// offsets relative to the destination's top-left. Nothing for an empty image or destination, or
// a source offset outside the image.
template <class F> void ForEachTile(int w, int h, int bmW, int bmH, int srcX, int srcY, F f) {
    if (w <= 0 || h <= 0 || bmW <= 0 || bmH <= 0 || srcX < 0 || srcY < 0 || srcX >= bmW || srcY >= bmH)
        return;
    int rowSrc = srcY;
    for (int top = 0; top < h;) {
        int left = h - top;
        int room = top == 0 ? bmH - srcY : bmH;
        int height = room < left ? room : left;
        int colSrc = srcX;
        for (int x = 0; x < w;) {
            int room = x == 0 ? bmW - srcX : bmW;
            int width = room < w - x ? room : w - x;
            f(x, top, width, height, colSrc, rowSrc);
            x += width;
            colSrc = 0;
        }
        top += height;
        rowSrc = 0;
    }
}

// Splits a srcW x srcH -> dstW x dstH stretch into pieces no larger than the screen. Calls
// f(dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH) with offsets relative to both origins.
// A single piece when the source fits the screen; nothing when a size is 0.
template <class F> void ForEachGridPiece(int dstW, int dstH, int srcW, int srcH, int screenW, int screenH, F f) {
    if (dstW == 0 || dstH == 0 || srcW == 0 || srcH == 0)
        return;
    if (srcW <= screenW && srcH <= screenH) {
        f(0, 0, dstW, dstH, 0, 0, srcW, srcH);
        return;
    }
    if (screenW <= 0 || screenH <= 0 || srcW < 0 || srcH < 0)
        return;
    int columns = (srcW + screenW - 1) / screenW;
    int rows = (srcH + screenH - 1) / screenH;
    int srcTileW = srcW / columns + 1, srcTileH = srcH / rows + 1;
    int dstTileW = dstW / columns + 1, dstTileH = dstH / rows + 1;
    for (int r = 0; r < rows; ++r) {
        bool lastRow = r == rows - 1;
        int sh = lastRow && srcH % srcTileH ? srcH % srcTileH : srcTileH;
        int dh = lastRow && dstH % dstTileH ? dstH % dstTileH : dstTileH;
        for (int c = 0; c < columns; ++c) {
            bool lastColumn = c == columns - 1;
            int sw = lastColumn && srcW % srcTileW ? srcW % srcTileW : srcTileW;
            int dw = lastColumn && dstW % dstTileW ? dstW % dstTileW : dstTileW;
            f(c * dstTileW, r * dstTileH, dw, dh, c * srcTileW, r * srcTileH, sw, sh);
        }
    }
}

} // namespace tiles
