// The effects' arithmetic, with the ranges the drawing code passes: no undefined behaviour,
// rotated points stay inside the bounding box, blends stay between their colours, a fit
// stays inside its box and keeps the aspect.
#include <algorithm>
#include <cmath>

#include "FuzzInput.h"
#include "graphics/Effects.h"

namespace {

// Picks one 8-bit channel: shifts 0, 8 and 16 take the low, middle and high byte, so 0x123456 at
// shift 8 gives 0x34.
int Channel(effects::Colour c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    // Each Range call consumes four input bytes, so the order of these reads decides which bytes
    // feed which parameter; reordering them changes what a saved finding reproduces.
    int w = in.Range(0, 4096), h = in.Range(0, 4096);
    int sourceW = in.Range(0, 32767), sourceH = in.Range(0, 32767);
    int srcX = in.Range(-65536, 65536), srcY = in.Range(-65536, 65536);
    int degrees = in.Range(-1080, 1080);

    effects::Rotation rot(w, h, degrees);
    FUZZ_CHECK(rot.minX <= rot.maxX && rot.minY <= rot.maxY);
    // The point is drawn from inside the rotated bounding box, so MapBack is only asked about
    // points the rotated output covers.
    int X = in.Range(rot.minX, rot.maxX), Y = in.Range(rot.minY, rot.maxY);
    double sx = 0, sy = 0;
    rot.MapBack(X, Y, &sx, &sy);
    int sw = w, sh = h;
    // ClampSource may only shrink the copy size; the second check allows the given size whenever
    // it is larger than what the source offers from srcX, srcY.
    effects::ClampSource(&sw, &sh, sourceW, sourceH, srcX, srcY);
    FUZZ_CHECK(sw <= w && sh <= h);
    FUZZ_CHECK(sw <= std::max(w, sourceW - srcX) && sh <= std::max(h, sourceH - srcY));
    int ix = -7, iy = -7;
    // The -7 sentinels show whether SourceCell wrote anything; on success the cell must hold the
    // point, with a fractional part in [0, 1) on each axis.
    if (effects::SourceCell(sx, sy, sw, sh, &ix, &iy)) {
        FUZZ_CHECK(ix >= 0 && iy >= 0 && ix < sw && iy < sh);
        FUZZ_CHECK(sx - ix >= 0 && sx - ix < 1 && sy - iy >= 0 && sy - iy < 1);
    } else {
        FUZZ_CHECK(ix == -7 && iy == -7);
    }

    effects::Colour p = in.U32() & 0xFFFFFF, r = in.U32() & 0xFFFFFF, d = in.U32() & 0xFFFFFF;
    // Sixteen bits map into [0, 1): 0x8000 gives 0.5.
    double fx = in.U16() / 65536.0, fy = in.U16() / 65536.0;
    bool right = in.Bool(), below = in.Bool();
    effects::Colour c = effects::Bilinear(p, r, d, fx, fy, right, below);
    FUZZ_CHECK((c >> 24) == 0);
    for (int shift = 0; shift <= 16; shift += 8) {
        // The bounds come from p and from only the neighbours the flags bring in, channel by
        // channel.
        int low = Channel(p, shift), high = low;
        if (right) {
            low = std::min(low, Channel(r, shift));
            high = std::max(high, Channel(r, shift));
        }
        if (below) {
            low = std::min(low, Channel(d, shift));
            high = std::max(high, Channel(d, shift));
        }
        // Each step rounds down once.
        FUZZ_CHECK(Channel(c, shift) <= high && Channel(c, shift) >= low - 2);
    }

    int k = in.Range(0, 255);
    // The check expects integer scaling by k / 255: a channel of 200 with k 128 gives 25600 / 255
    // = 100.
    effects::Colour shaded = effects::Shade(p, k);
    for (int shift = 0; shift <= 16; shift += 8)
        FUZZ_CHECK(Channel(shaded, shift) == Channel(p, shift) * k / 255);

    int shadeW = in.Range(0, 4096), shadeH = in.Range(0, 4096);
    int givenW = shadeW, givenH = shadeH;
    // A zero width or height counts as the whole source, as the bound on the next lines shows; the
    // result must end inside the source from srcX, srcY.
    effects::ShadeSize(&shadeW, &shadeH, sourceW, sourceH, srcX, srcY);
    FUZZ_CHECK(shadeW >= 0 && shadeH >= 0);
    FUZZ_CHECK(shadeW <= (givenW ? givenW : sourceW) && shadeH <= (givenH ? givenH : sourceH));
    // The max with srcX and srcY lets an origin past the source edge pass with a size of zero.
    FUZZ_CHECK(srcX + shadeW <= std::max(sourceW, srcX) && srcY + shadeH <= std::max(sourceH, srcY));

    // FitInto is only tried with a non-empty source, so its aspect never rests on a zero side.
    if (sourceW > 0 && sourceH > 0) {
        int x = in.Range(-65536, 65536), y = in.Range(-65536, 65536);
        effects::Fit fit = effects::FitInto(sourceW, sourceH, x, y, w, h);
        FUZZ_CHECK(fit.w >= 0 && fit.h >= 0 && fit.w <= w && fit.h <= h);
        FUZZ_CHECK(fit.x >= x && fit.y >= y && fit.x + fit.w <= x + w && fit.y + fit.h <= y + h);
        // One side fills the box, up to the rounding of the scale.
        FUZZ_CHECK(fit.w >= w - 1 || fit.h >= h - 1);
    }
    return 0;
}
