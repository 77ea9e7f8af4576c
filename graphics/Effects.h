// Arithmetic of the pixel effects. No platform headers.
#pragma once
#include <cstdint>

namespace effects {

using Colour = std::uint32_t; // 0x00BBGGRR

// Rotation of a w x h rectangle about its centre by whole degrees, with its bounding box.
struct Rotation {
    Rotation(int w, int h, int degrees);
    // Maps a destination point back into the source rectangle (the opposite angle).
    void MapBack(int X, int Y, double* sx, double* sy) const {
        *sx = cx + cosBack * (X - cx) - sinBack * (Y - cy);
        *sy = cy + sinBack * (X - cx) + cosBack * (Y - cy);
    }
    double cx, cy, theta;
    double cosBack, sinBack; // of the opposite angle, worked out once
    int minX, minY, maxX, maxY;
};

// The source cell (ix, iy) of a mapped-back point, when the point lies inside a w x h source:
// 0 <= sx < w and 0 <= sy < h. A point between -1 and 0 is outside, though it truncates to 0.
bool SourceCell(double sx, double sy, int w, int h, int* ix, int* iy);

// Clamps the source size to what lies right of and below (srcX, srcY) (only when it reaches it).
void ClampSource(int* w, int* h, int sourceW, int sourceH, int srcX, int srcY);

// Bilinear step: from p towards r by fx (when hasRight), then towards d by fy (when hasBelow).
Colour Bilinear(Colour p, Colour r, Colour d, double fracX, double fracY, bool hasRight, bool hasBelow);

// Shading size: 0 means the source's, then limited to the source right of and below (srcX, srcY).
void ShadeSize(int* w, int* h, int sourceW, int sourceH, int srcX, int srcY);
// Each channel times k / 255.
Colour Shade(Colour c, int k);

// The largest aspect-preserving size of a sourceW x sourceH image in a box, centred.
struct Fit {
    int x, y, w, h;
};
Fit FitInto(int sourceW, int sourceH, int x, int y, int w, int h);

} // namespace effects
