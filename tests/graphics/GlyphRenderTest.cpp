/*
 * Tests glyph::RenderText against two fakes. FakeSource serves hand-made coverage bitmaps from a
 * map and counts font opens, closes and fetched codes. RecordingSurface stores each written pixel
 * by position and counts reads, answering them with the written colour or its background. The
 * tests pin the blend weights per coverage level, when the surface is read, where shadows fall,
 * how each Variant places text, how double-byte text is split into codes, and that
 * CStoredGlyphSource over a CGlyphStore fetches each glyph once yet draws the same pixels.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "GdiCount.h"
#include "graphics/DibBitmap.h"
#include "graphics/GlyphCache.h"
#include "graphics/GlyphRender.h"
#include "graphics/GlyphText.h"

using glyph::Colour;
using glyph::Metrics;

namespace {

constexpr unsigned kA = 0x82A0; // あ, also the reference character

struct FakeGlyph {
    Metrics metrics;
    std::vector<std::uint8_t> bits; // rows of the width rounded up to 4
};

// width x rows glyph from row-major levels, origin (0, rows), advancing width + bearing.
FakeGlyph MakeGlyph(int width, int rows, const std::vector<int>& levels, int bearing = 0) {
    FakeGlyph g;
    // The metrics are, in order: width, rows, origin x 0, origin y rows, advance width + bearing,
    // and 0; the fourth field is the originY that the placement test changes.
    g.metrics = {width, rows, 0, rows, width + bearing, 0};
    // Rows are padded to a multiple of 4 bytes with zero coverage: width 3 takes 4 bytes a row and
    // width 6 takes 8.
    int rowBytes = (width + 3) & ~3;
    g.bits.assign(static_cast<size_t>(rowBytes * rows), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c)
            g.bits[r * rowBytes + c] = static_cast<std::uint8_t>(levels[r * width + c]);
    return g;
}

class FakeSource : public glyph::GlyphSource {
public:
    // Glyphs are keyed by character code. Missing codes report size 0 and get zeroed metrics, so
    // they draw nothing and advance by 0.
    std::map<unsigned, FakeGlyph> glyphs;
    // This is the size reported for kA when it has no glyph of its own; the slot test lowers it.
    std::size_t referenceSize = 16;
    int ascent = 10;
    int opens = 0;
    int closes = 0;
    std::vector<unsigned> fetched;

    bool OpenFont(const char*, int, int) override {
        ++opens;
        return true;
    }
    int Ascent() override { return ascent; }
    std::size_t GlyphSize(unsigned code) override {
        auto it = glyphs.find(code);
        if (it != glyphs.end())
            return it->second.bits.size();
        return code == kA ? referenceSize : 0;
    }
    void FetchGlyph(unsigned code, Metrics* metrics, void* buffer, std::size_t size) override {
        fetched.push_back(code);
        auto it = glyphs.find(code);
        if (it == glyphs.end()) {
            *metrics = Metrics{};
            return;
        }
        *metrics = it->second.metrics;
        // With a null buffer only the metrics are filled, and the copy stops at the smaller of the
        // two sizes.
        if (buffer)
            std::memcpy(buffer, it->second.bits.data(), std::min(size, it->second.bits.size()));
    }
    int CloseFont() override {
        ++closes;
        return 1;
    }
};

class RecordingSurface : public glyph::PixelSurface {
public:
    // Pixels not yet written read as this colour, which gives each blend case its base.
    Colour background = 0xFFFFFF;
    int reads = 0;
    // The map is ordered, so two recordings can be compared whole with ==.
    std::map<std::pair<int, int>, Colour> written;

    Colour GetPixel(int x, int y) override {
        ++reads;
        auto it = written.find({x, y});
        return it == written.end() ? background : it->second;
    }
    void SetPixel(int x, int y, Colour colour) override { written[{x, y}] = colour; }
    int MinX() const {
        // Starts from a large value, which MinX returns when nothing was written.
        int x = 1 << 30;
        for (const auto& p : written)
            x = std::min(x, p.first.first);
        return x;
    }
    std::set<std::pair<int, int>> Positions() const {
        std::set<std::pair<int, int>> s;
        for (const auto& p : written)
            s.insert(p.first);
        return s;
    }
};

int Render(FakeSource& source, RecordingSurface& surface, const char* text, glyph::Variant variant,
           Colour textColour = 0, Colour shadow = glyph::kNoColour, int boxWidth = 40, int boxHeight = 20) {
    // Unless the caller overrides them, the box is 40 by 20 at (0, 0), with face "face", size 16
    // and weight 400; the store tests pass the same values so that their pixels are comparable.
    return glyph::RenderText(source, surface, text, 0, 0, boxWidth, boxHeight, "face", 16, 400, variant, textColour,
                             shadow);
}

} // namespace

// ---- arithmetic and pixel access -------------------------------------------------------------

TEST(GlyphRender, EmptyTextReturnsZeroAndCreatesNoFont) {
    FakeSource source;
    RecordingSurface surface;
    // Empty text returns 0 before any font is opened.
    EXPECT_EQ(0, Render(source, surface, "", glyph::Variant::Baseline));
    EXPECT_EQ(0, source.opens);
    EXPECT_TRUE(surface.written.empty());

    HDC dc = ::CreateCompatibleDC(nullptr);
    testing_gdi::WarmUpGdi();
    int before = testing_gdi::CountGdiObjects();
    // The device-context entry point likewise returns 0 and leaves the GDI object count unchanged.
    EXPECT_EQ(0, GlyphTextOut(dc, "", 0, 0, 10, 10, "ＭＳ ゴシック", 16, 400, 0, glyph::kNoColour));
    EXPECT_EQ(before, testing_gdi::CountGdiObjects());
    ::DeleteDC(dc);
}

TEST(GlyphRender, FullCoverageWritesTheTextColourWithoutReading) {
    FakeSource source;
    source.glyphs['x'] = MakeGlyph(1, 1, {64});
    RecordingSurface surface;
    // Level 64 is full coverage: the text colour is written without reading the surface, the call
    // returns 1, and the font is closed once.
    EXPECT_EQ(1, Render(source, surface, "x", glyph::Variant::Bold, 0x123456));
    ASSERT_EQ(1u, surface.written.size());
    EXPECT_EQ(0x123456u, surface.written.begin()->second);
    EXPECT_EQ(0, surface.reads);
    EXPECT_EQ(1, source.closes);
}

TEST(GlyphRender, BlendOfOneLevel) {
    // Level 1: A = 252, B = 3; each channel floor(bg * 252 / 255) + floor(text * 3 / 255).
    struct Case {
        Colour background, text, expected;
    } cases[] = {
        {0xFFFFFF, 0x000000, 0xFCFCFC},
        {0x808080, 0xFFFFFF, 0x818181},
        {RGB(10, 200, 255), RGB(255, 0, 100), RGB(12, 197, 253)},
    };
    // For the middle case, 128 × 252 / 255 = 126 plus 255 × 3 / 255 = 3 gives 129, or 0x81 per
    // channel; in the third case blue is 252 + 1 = 253.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        FakeSource source;
        source.glyphs['x'] = MakeGlyph(1, 1, {1});
        RecordingSurface surface;
        surface.background = c.background;
        Render(source, surface, "x", glyph::Variant::Bold, c.text);
        ASSERT_EQ(1u, surface.written.size());
        EXPECT_EQ(c.expected, surface.written.begin()->second);
        // A partial level reads the pixel once so it can blend with it.
        EXPECT_EQ(1, surface.reads);
    }
}

TEST(GlyphRender, OnlyLightPixelsReadTheSurface) {
    // Level 37 gives B = 147 (read), level 38 gives B = 151 (no read).
    EXPECT_EQ(147, glyph::WeightsForLevel(37).text);
    EXPECT_EQ(151, glyph::WeightsForLevel(38).text);
    for (int level : {37, 38}) {
        FakeSource source;
        source.glyphs['x'] = MakeGlyph(1, 1, {level});
        RecordingSurface surface;
        Render(source, surface, "x", glyph::Variant::Bold);
        EXPECT_EQ(level == 37 ? 1 : 0, surface.reads) << level;
    }
}

// ---- shadow and the glyph's own data ---------------------------------------------------------

TEST(GlyphRender, ShadowOnlyWhenAsked) {
    FakeSource source;
    source.glyphs['x'] = MakeGlyph(3, 2, {64, 64, 0, 0, 64, 0});
    RecordingSurface plain;
    Render(source, plain, "x", glyph::Variant::Bold);
    // The left edge is taken from the drawing itself, because horizontal centring is not what this
    // test checks.
    int left = plain.MinX();
    int top = 9; // (20 - 2) / 2
    // Without a shadow only the three level-64 pixels of the 3 by 2 glyph are written.
    std::set<std::pair<int, int>> glyphPixels = {{left, top}, {left + 1, top}, {left + 1, top + 1}};
    EXPECT_EQ(glyphPixels, plain.Positions());

    RecordingSurface shadowed;
    Render(source, shadowed, "x", glyph::Variant::Bold, 0, 0x808080);
    // (0,0) has a right neighbour, (0,1) a lower one: shadows at (1,1) (overdrawn colour aside) and (2,1).
    std::set<std::pair<int, int>> expected = glyphPixels;
    expected.insert({left + 1, top + 1});
    expected.insert({left + 2, top + 1});
    // The shadow adds one new position, (left + 2, top + 1), because (left + 1, top + 1) is
    // already a glyph pixel.
    EXPECT_EQ(expected, shadowed.Positions());
}

TEST(GlyphRender, NeighboursBeyondTheLastColumnAndRowCountAsEmpty) {
    // Row 0 ends in a covered pixel and row 1 starts with one: the byte after row 0's last column
    // belongs to row 1 and must not be taken for a right neighbour; nothing lies below row 1.
    FakeSource source;
    // Width 4 needs no padding, so the last byte of row 0 is followed directly by the first byte
    // of row 1.
    source.glyphs['x'] = MakeGlyph(4, 2, {0, 0, 0, 64, 64, 0, 0, 0});
    RecordingSurface surface;
    Render(source, surface, "x", glyph::Variant::Bold, 0, 0x808080);
    // Neither covered pixel has a covered neighbour, so no shadow is drawn, only the two glyph
    // pixels.
    EXPECT_EQ(2u, surface.written.size());
}

TEST(GlyphRender, GlyphLargerThanItsSlotIsDrawnWhole) {
    FakeSource source;
    source.referenceSize = 4; // slots of 8 bytes
    source.glyphs['x'] = MakeGlyph(8, 8, std::vector<int>(64, 64));
    source.glyphs['y'] = MakeGlyph(1, 1, {64});
    RecordingSurface surface;
    Render(source, surface, "xy", glyph::Variant::Bold, 0x0000FF);
    // 64 pixels of x plus 1 of y are written, all in the text colour, so x was not cut down to its
    // slot.
    EXPECT_EQ(65u, surface.written.size());
    for (const auto& p : surface.written)
        EXPECT_EQ(0x0000FFu, p.second);
}

// ---- placement -------------------------------------------------------------------------------

TEST(GlyphRender, CellVariantCentresTheAdvanceWidth) {
    // The last glyph has a right bearing of 4: the ink width is 4 less than the advance.
    FakeSource source;
    source.glyphs['x'] = MakeGlyph(6, 2, std::vector<int>(12, 64), 4);
    RecordingSurface bold, cell;
    Render(source, bold, "xx", glyph::Variant::Bold);
    Render(source, cell, "xx", glyph::Variant::BoldCell);
    // Bold centres the ink, 10 + 6 = 16 wide starting at 12; Cell centres the advances, 2 × 10 =
    // 20 wide starting at 10.
    EXPECT_EQ((40 - 16) / 2, bold.MinX());
    EXPECT_EQ((40 - 20) / 2, cell.MinX());
    EXPECT_EQ(2, bold.MinX() - cell.MinX());
}

TEST(GlyphRender, VerticalPlacementByVariant) {
    FakeSource source;
    source.ascent = 12;
    source.glyphs['s'] = MakeGlyph(1, 2, {64, 64});         // origin y 2
    source.glyphs['t'] = MakeGlyph(1, 4, {64, 64, 64, 64}); // origin y 4
    source.glyphs['t'].metrics.originY = 3;                 // one row below the baseline
    RecordingSurface bold, baseline;
    Render(source, bold, "st", glyph::Variant::Bold);
    Render(source, baseline, "st", glyph::Variant::Baseline);
    // Box height 20, tallest glyph 4: y' = 8. Bold aligns bottoms at row 11.
    int x = bold.MinX();
    // s is 2 rows tall, so once bottoms are aligned it fills rows 10 and 11 and leaves row 9
    // empty; t fills rows 8 to 11.
    EXPECT_TRUE(bold.written.count({x, 10}) && bold.written.count({x, 11}) && !bold.written.count({x, 9}));
    EXPECT_TRUE(bold.written.count({x + 1, 8}) && bold.written.count({x + 1, 11}));
    // Baseline: top row at y' + ascent - origin y.
    x = baseline.MinX();
    // s starts at row 8 + 12 - 2 = 18 and fills rows 18 and 19.
    EXPECT_TRUE(baseline.written.count({x, 8 + 12 - 2}));
    // t, with origin y 3, starts at row 17 and fills rows 17 to 20.
    EXPECT_TRUE(baseline.written.count({x + 1, 8 + 12 - 3}) && baseline.written.count({x + 1, 8 + 12}));
}

TEST(GlyphRender, MixedTextAdvancesByCharacters) {
    FakeSource source;
    source.glyphs['A'] = MakeGlyph(1, 1, {64}, 4);
    source.glyphs[kA] = MakeGlyph(1, 1, {64}, 4);
    source.glyphs['B'] = MakeGlyph(1, 1, {64}, 4);
    // The literal below is split because a hex escape takes every following hex digit, and B would
    // otherwise join \x5C.
    RecordingSurface surface;
    Render(source, surface,
           "Aあ\x83\x5C"
           "B",
           glyph::Variant::BoldCell); // ソ has a trail byte of 0x5C
    // Each two-byte pair becomes one code with the lead byte high, so the fetches are 'A', kA,
    // 0x835C and 'B'.
    EXPECT_EQ((std::vector<unsigned>{'A', kA, 0x835C, 'B'}), source.fetched);
    // Advances 5, 5, 0 (no glyph), 5.
    int x = surface.MinX();
    // Cell centring of the 15-pixel total gives (40 - 15) / 2 = 12; each one-row glyph sits on row
    // (20 - 1) / 2 = 9.
    EXPECT_EQ((40 - 15) / 2, x);
    EXPECT_TRUE(surface.written.count({x, 9}) && surface.written.count({x + 5, 9}) &&
                surface.written.count({x + 10, 9}));
    EXPECT_EQ(3u, surface.written.size()); // ソ has no glyph in the fake font
}

// ---- the glyph store ---------------------------------------------------------------------------

TEST(GlyphStore, SecondDrawingAsksTheEngineNothingAndDrawsTheSame) {
    FakeSource engine;
    engine.glyphs[kA] = MakeGlyph(3, 2, {64, 32, 8, 16, 64, 1});
    engine.glyphs[0x41] = MakeGlyph(2, 2, {40, 0, 0, 40}, 1);
    glyph::CGlyphStore store;
    RecordingSurface first, second, plain;
    {
        glyph::CStoredGlyphSource stored(engine, store);
        // The text is kA, 'A', kA. The store outlives both blocks, while each CStoredGlyphSource
        // lasts only for its own drawing.
        EXPECT_EQ(1, glyph::RenderText(stored, first,
                                       "\x82\xa0"
                                       "A"
                                       "\x82\xa0",
                                       0, 0, 40, 20, "face", 16, 400, glyph::Variant::Baseline, 0x102030, 0x808080));
    }
    EXPECT_EQ(1, engine.opens);
    EXPECT_EQ(1, engine.closes);
    // The repeated kA is served from the store within the same drawing.
    EXPECT_EQ((std::vector<unsigned>{kA, 0x41}), engine.fetched); // each glyph once
    {
        glyph::CStoredGlyphSource stored(engine, store);
        EXPECT_EQ(1, glyph::RenderText(stored, second,
                                       "\x82\xa0"
                                       "A"
                                       "\x82\xa0",
                                       0, 0, 40, 20, "face", 16, 400, glyph::Variant::Baseline, 0x102030, 0x808080));
    }
    EXPECT_EQ(1, engine.opens); // no font made the second time
    EXPECT_EQ(2u, engine.fetched.size());
    // Drawing straight from the engine, which opens the font a second time, gives the reference
    // pixels; both stored runs must match them exactly, blends and shadow included.
    Render(engine, plain,
           "\x82\xa0"
           "A"
           "\x82\xa0",
           glyph::Variant::Baseline, 0x102030, 0x808080);
    EXPECT_EQ(plain.written, first.written);
    EXPECT_EQ(plain.written, second.written);

    // Another size or weight is another font.
    RecordingSurface other;
    {
        glyph::CStoredGlyphSource stored(engine, store);
        glyph::RenderText(stored, other, "A", 0, 0, 40, 20, "face", 17, 400, glyph::Variant::Baseline, 0,
                          glyph::kNoColour);
    }
    // Three opens so far: the first stored drawing, the direct drawing, and size 17, which the
    // store keys separately, so 'A' is fetched again.
    EXPECT_EQ(3, engine.opens);
    EXPECT_EQ(0x41u, engine.fetched.back());
}

TEST(GlyphStore, StartsAgainWhenFullAndKeepsNothingLargerThanItself) {
    glyph::CGlyphStore store(1000);
    glyph::CGlyphStore::Font font = {"face", 16, 400};
    auto big = std::make_shared<glyph::CGlyphStore::Glyph>();
    big->metrics = {};
    big->bits.assign(600, 1);
    // The same Glyph object is kept under codes 1 and 2.
    store.KeepGlyph(font, 1, big);
    EXPECT_TRUE(store.FindGlyph(font, 1));
    // 600 + 600 passes the 1000-byte limit, so the store is emptied before it keeps code 2.
    store.KeepGlyph(font, 2, big); // over the limit: the first goes
    EXPECT_FALSE(store.FindGlyph(font, 1));
    ASSERT_TRUE(store.FindGlyph(font, 2));
    EXPECT_EQ(600u, store.FindGlyph(font, 2)->bits.size());
    auto huge = std::make_shared<glyph::CGlyphStore::Glyph>();
    huge->bits.assign(2000, 1);
    // 2000 bytes exceed the whole limit, so this glyph is not kept at all.
    store.KeepGlyph(font, 3, huge);
    EXPECT_FALSE(store.FindGlyph(font, 3));
    EXPECT_LE(store.Bytes(), 1000u);
}

// ---- on a real device context ----------------------------------------------------------------

TEST(GlyphRender, JapaneseTextDrawnIntoABitmap) {
    CDibBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBlank(24, 320, 100));
    bitmap.FillSolidRect(0, 0, 320, 100, RGB(255, 255, 255));
    // Two boxes are drawn: the shadowed bold line in rows 0 to 49 and a plain line in rows 50 to
    // 99. Only the top half is scanned below.
    EXPECT_NE(0, bitmap.GlyphTextOutBold("日本語の表示テスト", 0, 0, 320, 50, "ＭＳ ゴシック", 28, RGB(0, 0, 160),
                                         RGB(160, 160, 160)));
    EXPECT_NE(0, bitmap.GlyphTextOut("ソフト表示 Mixed 123", 0, 50, 320, 50, "ＭＳ Ｐゴシック", 24, 400, RGB(160, 0, 0),
                                     kNoColour));
    int ink = 0, partial = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 320; ++x) {
            COLORREF c = bitmap.GetPixel(x, y);
            if (c == RGB(0, 0, 160))
                ++ink;
            else if (c != RGB(255, 255, 255))
                ++partial;
        }
    // Pixels of exactly the text colour count as ink; any other non-white pixel is a smoothed edge
    // or the grey shadow.
    EXPECT_GT(ink, 300);
    EXPECT_GT(partial, 100); // smoothed edges and shadow
    // Centred: the ink stays inside the box with a margin on both sides.
    for (int y = 0; y < 50; ++y) {
        // Columns 2 and 317 stay white in every scanned row, which shows the text is centred with
        // a margin on both sides.
        EXPECT_EQ(RGB(255, 255, 255), bitmap.GetPixel(2, y));
        EXPECT_EQ(RGB(255, 255, 255), bitmap.GetPixel(317, y));
    }
    // Writes the drawing to a file in the working directory so it can be looked at.
    EXPECT_TRUE(bitmap.SaveBmp("glyph_text.bmp"));
}
