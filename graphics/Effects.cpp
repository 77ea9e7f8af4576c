/*
 * Pixel-effect arithmetic on 0x00BBGGRR colours: rotation, clamping a source size, bilinear and
 * shade mixing, and fitting an image into a box. Rotation's constructor works out the rotated
 * bounding box from the four corners. MapBack then turns each destination point of that box back
 * into the source with the opposite angle, which is worked out once.
 */
#include "graphics/Effects.h"

#include <algorithm>
#include <cmath>

namespace effects {

namespace {
constexpr double kPi = 3.141592653589;

int Channel(Colour c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}
} // namespace

Rotation::Rotation(int w, int h, int degrees)
    : cx(w * 0.5), cy(h * 0.5), theta(degrees * kPi * (1.0 / 180)), cosBack(std::cos(-theta)),
      sinBack(std::sin(-theta)) {
    // The sentinels start far outside any image so the first corner replaces them.
    double lowX = 1e8, lowY = 1e8, highX = -1e8, highY = -1e8;
    const double corners[4][2] = {{0, 0}, {w - 1.0, 0}, {w - 1.0, h - 1.0}, {0, h - 1.0}};
    for (const auto& p : corners) {
        // Corners turn forward by theta about the centre; e.g. w=4, h=2, 90 degrees: corner (0,0)
        // goes to about (3,-1), and the box spans x 2..3, y -1..2.
        double x = cx + std::cos(theta) * (p[0] - cx) - std::sin(theta) * (p[1] - cy);
        double y = cy + std::sin(theta) * (p[0] - cx) + std::cos(theta) * (p[1] - cy);
        lowX = std::min(lowX, x);
        lowY = std::min(lowY, y);
        highX = std::max(highX, x);
        highY = std::max(highY, y);
    }
    // The cast truncates toward zero, so a corner at -1.5 gives -1, not -2.
    minX = static_cast<int>(lowX);
    minY = static_cast<int>(lowY);
    maxX = static_cast<int>(highX);
    maxY = static_cast<int>(highY);
}

bool SourceCell(double sx, double sy, int w, int h, int* ix, int* iy) {
    if (!(sx >= 0 && sy >= 0 && sx < w && sy < h)) // NaN is outside too
        return false;
    *ix = static_cast<int>(sx);
    *iy = static_cast<int>(sy);
    return true;
}

// Example: sourceW=100, srcX=30 gives a remaining span of 70; w=80 becomes 70, while w=50 stays.
// When srcX passes sourceW the result is negative, since nothing here floors it at 0.
void ClampSource(int* w, int* h, int sourceW, int sourceH, int srcX, int srcY) {
    if (*w >= sourceW - srcX)
        *w = sourceW - srcX;
    if (*h >= sourceH - srcY)
        *h = sourceH - srcY;
}

Colour Bilinear(Colour p, Colour r, Colour d, double fracX, double fracY, bool hasRight, bool hasBelow) {
    // Fractions become 0..255 by truncation; e.g. fracX 0.5 gives 127, so channels 200 (p) and 100
    // (r) give 127*100/255 + 200*128/255 = 49 + 100 = 149.
    int fx = static_cast<int>(fracX * 255);
    int fy = static_cast<int>(fracY * 255);
    Colour out = 0;
    // Shifts 0, 8 and 16 cover red, green and blue, so the top byte of the result stays 0.
    for (int shift = 0; shift <= 16; shift += 8) {
        int c = Channel(p, shift);
        if (hasRight)
            c = fx * Channel(r, shift) / 255 + c * (255 - fx) / 255;
        if (hasBelow)
            c = fy * Channel(d, shift) / 255 + c * (255 - fy) / 255;
        out |= static_cast<Colour>(c & 0xFF) << shift;
    }
    return out;
}

// Unlike ClampSource, the remaining span is floored at 0; e.g. sourceW=100, srcX=120 gives w=0.
void ShadeSize(int* w, int* h, int sourceW, int sourceH, int srcX, int srcY) {
    if (*w == 0)
        *w = sourceW;
    if (*h == 0)
        *h = sourceH;
    *w = std::min(*w, std::max(0, sourceW - srcX));
    *h = std::min(*h, std::max(0, sourceH - srcY));
}

Colour Shade(Colour c, int k) {
    Colour out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<Colour>(Channel(c, shift) * k / 255) << shift;
    return out;
}

Fit FitInto(int sourceW, int sourceH, int x, int y, int w, int h) {
    // The smaller ratio makes both sides fit; e.g. a 200x100 source in a 50x50 box at (0,0) gives
    // scale 0.25, size 50x25 and y offset 12.
    double scale = std::min(static_cast<double>(w) / sourceW, static_cast<double>(h) / sourceH);
    int m = static_cast<int>(sourceW * scale);
    int n = static_cast<int>(sourceH * scale);
    return {x + (w - m) / 2, y + (h - n) / 2, m, n};
}

} // namespace effects
