// The rectangle decoders against small hand-made rectangles. The framebuffer starts filled
// with a sentinel, so a write outside the rectangle shows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RfbTestUtil.h"
#include "rfb/RectDecoder.h"

using namespace nxrfb;
using rfbtest::CBytes;
using rfbtest::CDeflater;

namespace {

constexpr uint32_t kSentinel = 0x00ABCDEF;
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;

class RfbDecoder : public ::testing::Test {
protected:
    RfbDecoder() : memory(kSide * kSide, kSentinel) {
        fb.width = fb.height = fb.stride = kSide;
        fb.pixels = memory.data();
    }

    // Decodes one rectangle from the whole of data. Done must also use up all of it.
    EDecode Decode(int32_t enc, SRect r, const std::vector<uint8_t>& data,
                   const SPixelFormat& format = SPixelFormat::Rgb888()) {
        CPixelConverter pf(format);
        if (!decoder.Begin(enc, r, fb))
            return EDecode::Error;
        CByteReader in(data.data(), data.size());
        const EDecode result = decoder.Step(in, pf, fb);
        if (result == EDecode::Done) {
            EXPECT_EQ(in.Remaining(), 0u) << "bytes left over";
        }
        return result;
    }

    // The rectangle holds exactly these pixels (row by row) and nothing outside it changed.
    void ExpectPixels(SRect r, const std::vector<uint32_t>& want) {
        ASSERT_EQ(want.size(), static_cast<size_t>(r.w * r.h));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                const uint32_t expect = inside ? want[(y - r.y) * r.w + (x - r.x)] : kSentinel;
                ASSERT_EQ(fb.At(x, y), expect) << "at " << x << "," << y;
            }
    }

    static constexpr int kSide = 80;
    std::vector<uint32_t> memory;
    CFramebuffer fb;
    CRectDecoder decoder;
};

// Solid fill of a w x h block inside an expectation vector.
void Paint(std::vector<uint32_t>& v, int stride, int x, int y, int w, int h, uint32_t c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            v[j * stride + i] = c;
}

} // namespace

// --- Raw and CopyRect

TEST_F(RfbDecoder, RawAt32And16Bits) {
    EXPECT_EQ(Decode(kEncRaw, {1, 2, 2, 2}, CBytes().Pix32(R).Pix32(G).Pix32(B).Pix32(0x123456).b), EDecode::Done);
    ExpectPixels({1, 2, 2, 2}, {R, G, B, 0x123456});

    std::fill(memory.begin(), memory.end(), kSentinel);
    // RGB565 maxima scale to 255; a middle value rounds to the nearest 8-bit level.
    EXPECT_EQ(Decode(kEncRaw, {3, 0, 4, 1}, CBytes().Pix16(0xF800).Pix16(0x07E0).Pix16(0x001F).Pix16(0x8410).b,
                     SPixelFormat::Rgb565()),
              EDecode::Done);
    ExpectPixels({3, 0, 4, 1}, {R, G, B, 0x848284});
}

TEST_F(RfbDecoder, RawArrivingInPiecesKeepsFinishedRows) {
    CPixelConverter pf(SPixelFormat::Rgb888());
    const std::vector<uint8_t> data = CBytes().Pix32(R).Pix32(G).Pix32(B).Pix32(W).b;
    ASSERT_TRUE(decoder.Begin(kEncRaw, {0, 0, 2, 2}, fb));
    CByteReader first(data.data(), 12); // one row and half of the next
    EXPECT_EQ(decoder.Step(first, pf, fb), EDecode::More);
    EXPECT_EQ(first.Position(), 8u);
    CByteReader rest(data.data() + 8, 8);
    EXPECT_EQ(decoder.Step(rest, pf, fb), EDecode::Done);
    ExpectPixels({0, 0, 2, 2}, {R, G, B, W});
}

TEST_F(RfbDecoder, CopyRectOverlappingInBothDirections) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            fb.Row(y)[x] = static_cast<uint32_t>(y * 4 + x);
    // Down and right by one: the source overlaps the destination.
    ASSERT_EQ(Decode(kEncCopyRect, {1, 1, 3, 3}, CBytes().U16(0).U16(0).b), EDecode::Done);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(fb.At(x + 1, y + 1), static_cast<uint32_t>(y * 4 + x));
    // And back up and left.
    ASSERT_EQ(Decode(kEncCopyRect, {0, 0, 3, 3}, CBytes().U16(1).U16(1).b), EDecode::Done);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(fb.At(x, y), static_cast<uint32_t>(y * 4 + x));
    // A source reaching outside the framebuffer.
    EXPECT_EQ(Decode(kEncCopyRect, {0, 0, 3, 3}, CBytes().U16(kSide - 2).U16(0).b), EDecode::Error);
}

// An empty desktop has no pixel memory: an empty CopyRect on it moves nothing (and passes
// no null pointer on).
TEST_F(RfbDecoder, CopyRectOnAnEmptyDesktop) {
    CFramebuffer empty;
    empty.height = 8;
    CPixelConverter pf(SPixelFormat::Rgb888());
    const std::vector<uint8_t> data = CBytes().U16(0).U16(0).b;
    ASSERT_TRUE(decoder.Begin(kEncCopyRect, {0, 0, 0, 8}, empty));
    CByteReader in(data.data(), data.size());
    EXPECT_EQ(EDecode::Done, decoder.Step(in, pf, empty));
}

TEST_F(RfbDecoder, RectangleOutsideTheFramebufferIsRefused) {
    EXPECT_FALSE(decoder.Begin(kEncRaw, {kSide - 1, 0, 2, 1}, fb));
    EXPECT_FALSE(decoder.Begin(kEncRaw, {0, kSide, 1, 1}, fb));
    EXPECT_FALSE(decoder.Begin(99, {0, 0, 1, 1}, fb));
    EXPECT_TRUE(decoder.Begin(kEncRaw, {kSide, kSide, 0, 0}, fb));
}

// --- RRE

TEST_F(RfbDecoder, RreBackgroundAndSubrects) {
    CBytes d;
    d.U32(2).Pix32(W);
    d.Pix32(R).U16(0).U16(0).U16(2).U16(1);
    d.Pix32(B).U16(2).U16(1).U16(1).U16(2); // reaches the bottom-right corner
    ASSERT_EQ(Decode(kEncRre, {5, 5, 3, 3}, d.b), EDecode::Done);
    ExpectPixels({5, 5, 3, 3}, {R, R, W, W, W, B, W, W, B});

    CBytes bad;
    bad.U32(1).Pix32(W).Pix32(R).U16(2).U16(0).U16(2).U16(1); // one column too wide
    EXPECT_EQ(Decode(kEncRre, {5, 5, 3, 3}, bad.b), EDecode::Error);
}

// --- Hextile

TEST_F(RfbDecoder, HextileTilesWithEdgeTilesSmallerThan16) {
    // 20 x 18: tiles 16x16, 4x16, 16x2, 4x2.
    const SRect r{2, 3, 20, 18};
    std::vector<uint32_t> want(20 * 18);
    CBytes d;
    // Tile 1: background, coloured subrects, one reaching the tile's right and bottom edges.
    d.U8(2 | 8 | 16).Pix32(W).U8(2);
    d.Pix32(R).U8(0x00).U8(0x10);           // x0 y0, 2x1
    d.Pix32(B).U8((12 << 4) | 14).U8(0x31); // x12 y14, 4x2
    Paint(want, 20, 0, 0, 16, 16, W);
    Paint(want, 20, 0, 0, 2, 1, R);
    Paint(want, 20, 12, 14, 4, 2, B);
    // Tile 2: raw.
    d.U8(1);
    for (int i = 0; i < 4 * 16; ++i) {
        d.Pix32(static_cast<uint32_t>(i));
        want[(i / 4) * 20 + 16 + i % 4] = static_cast<uint32_t>(i);
    }
    // Tile 3: background and foreground given, plain subrects in the foreground.
    d.U8(2 | 4 | 8).Pix32(K).Pix32(G).U8(1).U8(0xF1).U8(0x01); // x15 y1, 1x2
    Paint(want, 20, 0, 16, 16, 2, K);
    EXPECT_EQ(Decode(kEncHextile, r, d.b), EDecode::Error) << "subrect below a 2-high tile";

    // Again with a subrect that fits: x15 y1, 1x1, then tile 4 carries the background over.
    std::fill(memory.begin(), memory.end(), kSentinel);
    d.b.resize(d.b.size() - 2);
    d.U8(0xF1).U8(0x00);
    want[17 * 20 + 15] = G;
    d.U8(8).U8(1).U8(0x00).U8(0x00); // tile 4: background and foreground carried over
    Paint(want, 20, 16, 16, 4, 2, K);
    want[16 * 20 + 16] = G;
    ASSERT_EQ(Decode(kEncHextile, r, d.b), EDecode::Done);
    ExpectPixels(r, want);
}

TEST_F(RfbDecoder, HextileSubrectOutsideANarrowTileIsAnError) {
    // A 4-wide tile: x2 with width 3 passes its edge.
    EXPECT_EQ(Decode(kEncHextile, {0, 0, 4, 4}, CBytes().U8(2 | 4 | 8).Pix32(W).Pix32(R).U8(1).U8(0x20).U8(0x20).b),
              EDecode::Error);
    // The same at width 2 fits.
    EXPECT_EQ(Decode(kEncHextile, {0, 0, 4, 4}, CBytes().U8(2 | 4 | 8).Pix32(W).Pix32(R).U8(1).U8(0x20).U8(0x10).b),
              EDecode::Done);
}

TEST_F(RfbDecoder, HextilePartialTileLeavesNoTrace) {
    CPixelConverter pf(SPixelFormat::Rgb888());
    const std::vector<uint8_t> data = CBytes().U8(2 | 8 | 16).Pix32(W).U8(1).Pix32(R).U8(0).U8(0).b;
    ASSERT_TRUE(decoder.Begin(kEncHextile, {0, 0, 2, 2}, fb));
    for (size_t n = 0; n < data.size(); ++n) {
        CByteReader in(data.data(), n);
        ASSERT_EQ(decoder.Step(in, pf, fb), EDecode::More);
        ASSERT_EQ(in.Position(), 0u);
        ASSERT_EQ(fb.At(0, 0), kSentinel);
    }
    CByteReader in(data.data(), data.size());
    ASSERT_EQ(decoder.Step(in, pf, fb), EDecode::Done);
    ExpectPixels({0, 0, 2, 2}, {R, W, W, W});
}

// --- ZRLE

namespace {

std::vector<uint8_t> ZrleRect(CDeflater& z, const CBytes& tiles) {
    const std::vector<uint8_t> block = z.Block(tiles.b);
    return CBytes().U32(static_cast<uint32_t>(block.size())).Raw(block).b;
}

struct SZrleCase {
    const char* name;
    int w, h;
    CBytes tiles;
    std::vector<uint32_t> want; // empty: an error
};

} // namespace

TEST_F(RfbDecoder, ZrleTileKinds) {
    std::vector<SZrleCase> cases;
    cases.push_back({"solid", 3, 2, CBytes().U8(1).Cpix(R), {R, R, R, R, R, R}});
    cases.push_back({"raw", 2, 2, CBytes().U8(0).Cpix(R).Cpix(G).Cpix(B).Cpix(W), {R, G, B, W}});
    // 1 bit per pixel, each 3-pixel row padded to a byte.
    cases.push_back({"palette 2", 3, 2, CBytes().U8(2).Cpix(K).Cpix(W).U8(0xA0).U8(0x40), {W, K, W, K, W, K}});
    // 2 bits per pixel for 3 colours; 5 pixels take 2 bytes per row.
    cases.push_back({"palette 3", 5, 1, CBytes().U8(3).Cpix(R).Cpix(G).Cpix(B).U8(0x18).U8(0x80), {R, G, B, R, B}});
    // 4 bits per pixel for 5 to 16 colours; 3 pixels take 2 bytes per row.
    cases.push_back({"palette 5",
                     3,
                     2,
                     CBytes().U8(5).Cpix(K).Cpix(R).Cpix(G).Cpix(B).Cpix(W).U8(0x41).U8(0x20).U8(0x34).U8(0x00),
                     {W, R, G, B, W, K}});
    cases.push_back({"palette index beyond the palette", 2, 1, CBytes().U8(3).Cpix(R).Cpix(G).Cpix(B).U8(0x30), {}});
    cases.push_back({"palette RLE",
                     4,
                     2,
                     CBytes().U8(130).Cpix(R).Cpix(B).U8(0x80).U8(4).U8(1).U8(0x80).U8(1),
                     {R, R, R, R, R, B, R, R}});
    cases.push_back({"palette RLE index beyond the palette", 2, 1, CBytes().U8(130).Cpix(R).Cpix(B).U8(2).U8(0), {}});
    cases.push_back({"run past the tile's end", 2, 2, CBytes().U8(128).Cpix(R).U8(4), {}});
    cases.push_back({"unused subencoding 17", 2, 2, CBytes().U8(17), {}});
    cases.push_back({"unused subencoding 129", 2, 2, CBytes().U8(129), {}});
    cases.push_back({"data ends inside the tile", 2, 2, CBytes().U8(0).Cpix(R), {}});
    for (SZrleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(memory.begin(), memory.end(), kSentinel);
        CDeflater z;
        CRectDecoder fresh;
        CPixelConverter pf(SPixelFormat::Rgb888());
        const std::vector<uint8_t> data = ZrleRect(z, c.tiles);
        ASSERT_TRUE(fresh.Begin(kEncZrle, {4, 4, c.w, c.h}, fb));
        CByteReader in(data.data(), data.size());
        const EDecode result = fresh.Step(in, pf, fb);
        if (c.want.empty()) {
            EXPECT_EQ(result, EDecode::Error);
        } else {
            ASSERT_EQ(result, EDecode::Done);
            ExpectPixels({4, 4, c.w, c.h}, c.want);
        }
    }
}

TEST_F(RfbDecoder, ZrlePlainRleLongRunsAcrossRowsAndTiles) {
    // 70 x 10: two tiles, 64 and 6 wide. Tile 1: a run of 600 (1 + 255 + 255 + 89), then 40.
    CBytes t;
    t.U8(128).Cpix(R).U8(255).U8(255).U8(89).Cpix(G).U8(39);
    t.U8(1).Cpix(B);
    std::vector<uint32_t> want(70 * 10, B);
    for (int i = 0; i < 640; ++i)
        want[(i / 64) * 70 + i % 64] = i < 600 ? R : G;
    CDeflater z;
    ASSERT_EQ(Decode(kEncZrle, {0, 0, 70, 10}, ZrleRect(z, t)), EDecode::Done);
    ExpectPixels({0, 0, 70, 10}, want);
}

TEST_F(RfbDecoder, ZrleOneStreamForTheWholeSession) {
    // The second rectangle's block only inflates with the first one's history.
    CDeflater z;
    const CBytes tiles = CBytes().U8(0).Cpix(0x102030).Cpix(0x405060).Cpix(0x708090).Cpix(0xA0B0C0);
    ASSERT_EQ(Decode(kEncZrle, {0, 0, 2, 2}, ZrleRect(z, tiles)), EDecode::Done);
    ASSERT_EQ(Decode(kEncZrle, {2, 0, 2, 2}, ZrleRect(z, tiles)), EDecode::Done);
    EXPECT_EQ(fb.At(3, 1), 0xA0B0C0u);
    // A block that is not zlib at all.
    EXPECT_EQ(Decode(kEncZrle, {0, 0, 2, 2}, CBytes().U32(6).U8(0xFF).U8(0xFF).U8(1).U8(2).U8(3).U8(4).b),
              EDecode::Error);
}

TEST_F(RfbDecoder, ZrleLengthBeyondTheLimitIsRefusedBeforeWaiting) {
    CPixelConverter pf(SPixelFormat::Rgb888());
    const std::vector<uint8_t> data = CBytes().U32(0xFFFFFFFF).b;
    ASSERT_TRUE(decoder.Begin(kEncZrle, {0, 0, 2, 2}, fb));
    CByteReader in(data.data(), data.size());
    EXPECT_EQ(decoder.Step(in, pf, fb), EDecode::Error);
}

// --- Tight

namespace {

class CFakeJpeg : public IJpegDecoder {
public:
    bool Decode(const uint8_t* jpeg, size_t len, int w, int h, uint32_t* out) override {
        seen.assign(jpeg, jpeg + len);
        width = w;
        height = h;
        for (int i = 0; i < w * h; ++i)
            out[i] = 0x010203u * static_cast<uint32_t>(i);
        return succeed;
    }
    std::vector<uint8_t> seen;
    int width = 0, height = 0;
    bool succeed = true;
};

} // namespace

TEST_F(RfbDecoder, TightFillAndShortCopyAndCompressedCopy) {
    ASSERT_EQ(Decode(kEncTight, {0, 0, 2, 2}, CBytes().U8(0x80).Tpix(0x123456).b), EDecode::Done);
    ExpectPixels({0, 0, 2, 2}, std::vector<uint32_t>(4, 0x123456));

    // 3 pixels = 9 bytes: below 12, sent as they are.
    std::fill(memory.begin(), memory.end(), kSentinel);
    ASSERT_EQ(Decode(kEncTight, {1, 1, 3, 1}, CBytes().U8(0x00).Tpix(R).Tpix(G).Tpix(B).b), EDecode::Done);
    ExpectPixels({1, 1, 3, 1}, {R, G, B});

    // 4 pixels = 12 bytes: compressed, on stream 2 with the explicit copy filter.
    std::fill(memory.begin(), memory.end(), kSentinel);
    CDeflater z;
    const std::vector<uint8_t> block = z.Block(CBytes().Tpix(R).Tpix(G).Tpix(B).Tpix(W).b);
    ASSERT_EQ(Decode(kEncTight, {0, 0, 2, 2},
                     CBytes().U8(0x60).U8(0).Compact(static_cast<uint32_t>(block.size())).Raw(block).b),
              EDecode::Done);
    ExpectPixels({0, 0, 2, 2}, {R, G, B, W});
}

TEST_F(RfbDecoder, TightPalettes) {
    // Two colours: one bit a pixel, rows of 10 pixels padded to 2 bytes; 4 bytes, not compressed.
    ASSERT_EQ(Decode(kEncTight, {0, 0, 10, 2},
                     CBytes().U8(0x40).U8(1).U8(1).Tpix(K).Tpix(W).U8(0x80).U8(0x40).U8(0x00).U8(0xC0).b),
              EDecode::Done);
    std::vector<uint32_t> want(20, K);
    want[0] = W;
    want[9] = W;
    want[18] = W;
    want[19] = W;
    ExpectPixels({0, 0, 10, 2}, want);

    // Three colours: a byte a pixel, 16 pixels compressed.
    std::fill(memory.begin(), memory.end(), kSentinel);
    CDeflater z;
    std::vector<uint8_t> indices(16);
    std::vector<uint32_t> want3(16);
    const uint32_t colours[3] = {R, G, B};
    for (int i = 0; i < 16; ++i) {
        indices[i] = static_cast<uint8_t>(i % 3);
        want3[i] = colours[i % 3];
    }
    const std::vector<uint8_t> block = z.Block(indices);
    ASSERT_EQ(Decode(kEncTight, {0, 0, 4, 4},
                     CBytes()
                         .U8(0x40)
                         .U8(1)
                         .U8(2)
                         .Tpix(R)
                         .Tpix(G)
                         .Tpix(B)
                         .Compact(static_cast<uint32_t>(block.size()))
                         .Raw(block)
                         .b),
              EDecode::Done);
    ExpectPixels({0, 0, 4, 4}, want3);

    // An index beyond the palette.
    EXPECT_EQ(Decode(kEncTight, {0, 0, 2, 1}, CBytes().U8(0x40).U8(1).U8(2).Tpix(R).Tpix(G).Tpix(B).U8(0).U8(3).b),
              EDecode::Error);
}

TEST_F(RfbDecoder, TightGradientFilter) {
    // Pixels chosen so that predictions clamp at both ends.
    const int w = 3, h = 2;
    const uint32_t px[h][w] = {{0x102030, 0xF0F0F0, 0x050505}, {0xFFFFFF, 0x000000, 0x80FF01}};
    CBytes diffs;
    auto channel = [&](int x, int y, int c) -> int {
        if (x < 0 || y < 0)
            return 0;
        return (px[y][x] >> (16 - 8 * c)) & 0xFF;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int p = channel(x - 1, y, c) + channel(x, y - 1, c) - channel(x - 1, y - 1, c);
                p = p < 0 ? 0 : p > 255 ? 255 : p;
                diffs.U8((channel(x, y, c) - p) & 0xFF);
            }
    CDeflater z;
    const std::vector<uint8_t> block = z.Block(diffs.b);
    ASSERT_EQ(Decode(kEncTight, {2, 2, w, h},
                     CBytes().U8(0x40).U8(2).Compact(static_cast<uint32_t>(block.size())).Raw(block).b),
              EDecode::Done);
    ExpectPixels({2, 2, w, h}, {px[0][0], px[0][1], px[0][2], px[1][0], px[1][1], px[1][2]});
}

TEST_F(RfbDecoder, TightGradientFilterAt16Bits) {
    // RGB565 channels predicted within their own maxima (31, 63, 31).
    const int w = 2, h = 2;
    const unsigned px[h][w] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
    const int shifts[3] = {11, 5, 0};
    const int maxes[3] = {31, 63, 31};
    auto channel = [&](int x, int y, int c) -> int {
        return x < 0 || y < 0 ? 0 : static_cast<int>(px[y][x] >> shifts[c]) & maxes[c];
    };
    CBytes diffs;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned v = 0;
            for (int c = 0; c < 3; ++c) {
                int p = channel(x - 1, y, c) + channel(x, y - 1, c) - channel(x - 1, y - 1, c);
                p = p < 0 ? 0 : p > maxes[c] ? maxes[c] : p;
                v |= static_cast<unsigned>((channel(x, y, c) - p) & maxes[c]) << shifts[c];
            }
            diffs.Pix16(v);
        }
    // 8 bytes: below 12, so sent as they are.
    ASSERT_EQ(Decode(kEncTight, {0, 0, w, h}, CBytes().U8(0x40).U8(2).Raw(diffs.b).b, SPixelFormat::Rgb565()),
              EDecode::Done);
    ExpectPixels({0, 0, w, h}, {R, G, B, W});
}

TEST_F(RfbDecoder, TightStreamsAreResetByTheControlBits) {
    CDeflater first;
    const std::vector<uint8_t> pixels = CBytes().Tpix(R).Tpix(G).Tpix(B).Tpix(W).b;
    const std::vector<uint8_t> a = first.Block(pixels);
    ASSERT_EQ(Decode(kEncTight, {0, 0, 2, 2}, CBytes().U8(0x10).Compact(static_cast<uint32_t>(a.size())).Raw(a).b),
              EDecode::Done);
    // A fresh server stream on stream 1: only inflates after a reset (bit 1).
    CDeflater second;
    const std::vector<uint8_t> b = second.Block(CBytes().Tpix(W).Tpix(B).Tpix(G).Tpix(R).b);
    const std::vector<uint8_t> rect = CBytes().U8(0x12).Compact(static_cast<uint32_t>(b.size())).Raw(b).b;
    ASSERT_EQ(Decode(kEncTight, {0, 0, 2, 2}, rect), EDecode::Done);
    ExpectPixels({0, 0, 2, 2}, {W, B, G, R});
    // Without the reset bit, the same bytes do not fit the stream's state.
    std::vector<uint8_t> noReset = rect;
    noReset[0] = 0x10;
    EXPECT_EQ(Decode(kEncTight, {0, 0, 2, 2}, noReset), EDecode::Error);
}

TEST_F(RfbDecoder, TightJpegGoesThroughTheService) {
    CFakeJpeg jpeg;
    decoder.SetJpegDecoder(&jpeg);
    const std::vector<uint8_t> image(200, 0x5A); // a two-byte compact length
    ASSERT_EQ(Decode(kEncTight, {1, 1, 2, 2}, CBytes().U8(0x90).Compact(200).Raw(image).b), EDecode::Done);
    EXPECT_EQ(jpeg.seen, image);
    EXPECT_EQ(jpeg.width, 2);
    EXPECT_EQ(jpeg.height, 2);
    ExpectPixels({1, 1, 2, 2}, {0, 0x010203, 0x020406, 0x030609});

    jpeg.succeed = false;
    EXPECT_EQ(Decode(kEncTight, {1, 1, 2, 2}, CBytes().U8(0x90).Compact(200).Raw(image).b), EDecode::Error);
    decoder.SetJpegDecoder(nullptr);
    EXPECT_EQ(Decode(kEncTight, {1, 1, 2, 2}, CBytes().U8(0x90).Compact(200).Raw(image).b), EDecode::Error);
}

TEST_F(RfbDecoder, TightMalformedControlAndFilter) {
    EXPECT_EQ(Decode(kEncTight, {0, 0, 2, 2}, CBytes().U8(0xA0).b), EDecode::Error);       // PNG, not Tight
    EXPECT_EQ(Decode(kEncTight, {0, 0, 2, 2}, CBytes().U8(0x40).U8(3).b), EDecode::Error); // filter 3
    EXPECT_EQ(Decode(kEncTight, {0, 0, 2, 2}, CBytes().U8(0x40).U8(1).U8(0).Tpix(R).b), EDecode::Error);
}

TEST_F(RfbDecoder, TightAt16BitsUsesTwoBytePixels) {
    CDeflater z;
    const std::vector<uint8_t> block =
        z.Block(CBytes().Pix16(0xF800).Pix16(0x07E0).Pix16(0x001F).Pix16(0xFFFF).Pix16(0).Pix16(0xF800).b);
    ASSERT_EQ(Decode(kEncTight, {0, 0, 3, 2},
                     CBytes().U8(0x00).Compact(static_cast<uint32_t>(block.size())).Raw(block).b,
                     SPixelFormat::Rgb565()),
              EDecode::Done);
    ExpectPixels({0, 0, 3, 2}, {R, G, B, W, K, R});
}

// --- Generated input

TEST_F(RfbDecoder, RandomDataStaysInsideTheRectangle) {
    // Random bytes, and random bytes behind a valid zlib block, for every encoding. Whatever
    // the outcome, nothing outside the rectangle changes.
    std::mt19937 rng(6143);
    const int32_t encodings[] = {kEncRaw, kEncCopyRect, kEncRre, kEncHextile, kEncZrle, kEncTight};
    for (int iter = 0; iter < 4000; ++iter) {
        const int32_t enc = encodings[iter % 6];
        const SRect r{static_cast<int>(rng() % 20), static_cast<int>(rng() % 20), static_cast<int>(rng() % 60),
                      static_cast<int>(rng() % 60)};
        std::vector<uint8_t> payload(rng() % 300);
        for (uint8_t& b : payload)
            b = static_cast<uint8_t>(rng() % 4 == 0 ? (rng() % 2 ? 0xFF : 0x00) : rng());
        std::vector<uint8_t> data;
        if (enc == kEncZrle && iter % 12 < 6) {
            CDeflater z;
            const std::vector<uint8_t> block = z.Block(payload);
            data = CBytes().U32(static_cast<uint32_t>(block.size())).Raw(block).b;
        } else if (enc == kEncTight && iter % 12 >= 6) {
            CDeflater z;
            const std::vector<uint8_t> block = z.Block(payload);
            data = CBytes()
                       .U8(0x40 | (rng() % 2 ? 0x80 : 0))
                       .U8(rng() % 3)
                       .U8(rng() % 4)
                       .Tpix(1)
                       .Tpix(2)
                       .Tpix(3)
                       .Tpix(4)
                       .Compact(static_cast<uint32_t>(block.size()))
                       .Raw(block)
                       .b;
        } else {
            data = payload;
        }
        std::fill(memory.begin(), memory.end(), kSentinel);
        CRectDecoder fresh;
        CPixelConverter pf(iter % 5 == 0 ? SPixelFormat::Rgb565() : SPixelFormat::Rgb888());
        ASSERT_TRUE(fresh.Begin(enc, r, fb));
        // In two pieces: the first step may stop at any unit.
        const size_t cut = data.empty() ? 0 : rng() % data.size();
        CByteReader first(data.data(), cut);
        EDecode result = fresh.Step(first, pf, fb);
        ASSERT_LE(first.Position(), cut);
        if (result == EDecode::More) {
            CByteReader rest(data.data() + first.Position(), data.size() - first.Position());
            result = fresh.Step(rest, pf, fb);
        }
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) {
                    ASSERT_EQ(fb.At(x, y), kSentinel) << "iteration " << iter << " wrote " << x << "," << y;
                }
        (void)result;
    }
}
