#include "graphics/GlyphRender.h"

#include <cstdlib>
#include <cstring>

#include "framework/Mbcs.h"

namespace glyph {

Weights WeightsForLevel(int level) {
    int a = (256 - 4 * level) & 0xFF;
    return {a, 255 - a};
}

Colour Blend(Colour background, Colour text, Weights w) {
    Colour result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int bg = static_cast<int>((background >> shift) & 0xFF);
        int fg = static_cast<int>((text >> shift) & 0xFF);
        int c = bg * w.background / 255 + fg * w.text / 255;
        result |= static_cast<Colour>(c & 0xFF) << shift;
    }
    return result;
}

int GlyphBitmap::LevelAt(int row, int column) const {
    if (!data || row < 0 || column < 0 || row >= rows || column >= RowBytes())
        return 0;
    std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(RowBytes()) + column;
    return offset < size ? data[offset] : 0;
}

namespace {

// A character code of the code page: a double-byte character as lead << 8 | trail.
unsigned NextChar(const unsigned char*& p, const unsigned char* end) {
    unsigned code = *p++;
    if (mbcs::IsLeadByte(static_cast<unsigned char>(code)) && p < end)
        code = (code << 8) | *p++;
    return code;
}

constexpr unsigned kReferenceChar = 0x82A0; // あ

struct Storage {
    Metrics* metrics = nullptr;
    std::size_t* offsets = nullptr;
    std::size_t* sizes = nullptr;
    std::uint8_t* bits = nullptr;
    ~Storage() {
        std::free(metrics);
        std::free(offsets);
        std::free(sizes);
        std::free(bits);
    }
};

void DrawGlyph(PixelSurface& surface, const GlyphBitmap& g, int left, int top, Colour textColour, Colour shadowColour) {
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.RowBytes(); ++c) {
            int v = g.LevelAt(r, c);
            if (v == 0)
                continue;
            Weights w = WeightsForLevel(v);
            int x = left + c;
            int y = top + r;
            Colour bg = ReadsBackground(w) ? surface.GetPixel(x, y) : textColour;
            surface.SetPixel(x, y, Blend(bg, textColour, w));
            if (shadowColour != kNoColour && (g.LevelAt(r, c + 1) != 0 || g.LevelAt(r + 1, c) != 0)) {
                Colour sbg = ReadsBackground(w) ? surface.GetPixel(x + 1, y + 1) : textColour;
                surface.SetPixel(x + 1, y + 1, Blend(sbg, shadowColour, w));
            }
        }
    }
}

} // namespace

int RenderText(GlyphSource& source, PixelSurface& surface, const char* text, int boxX, int boxY, int boxWidth,
               int boxHeight, const char* face, int charHeight, int weight, Variant variant, Colour textColour,
               Colour shadowColour) {
    if (!text)
        return 0;
    std::size_t length = std::strlen(text);
    std::size_t count = mbcs::CharCount(text, length);
    if (count == 0)
        return 0;
    if (variant != Variant::Baseline)
        weight = 600;
    if (!source.OpenFont(face, charHeight, weight))
        return 0;
    int ascent = source.Ascent();

    // Each glyph gets a slot of twice the reference character's size, or its own size when larger.
    std::size_t slot = 2 * source.GlyphSize(kReferenceChar);
    Storage st;
    st.metrics = static_cast<Metrics*>(std::calloc(count, sizeof(Metrics)));
    st.offsets = static_cast<std::size_t*>(std::calloc(count, sizeof(std::size_t)));
    st.sizes = static_cast<std::size_t*>(std::calloc(count, sizeof(std::size_t)));
    if (!st.metrics || !st.offsets || !st.sizes) {
        source.CloseFont();
        return 0;
    }
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = begin + length;
    std::size_t total = 0;
    const unsigned char* p = begin;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t size = source.GlyphSize(NextChar(p, end));
        st.sizes[i] = size;
        st.offsets[i] = total;
        std::size_t room = size > slot ? size : slot;
        if (total > SIZE_MAX - room) {
            source.CloseFont();
            return 0;
        }
        total += room;
    }
    st.bits = static_cast<std::uint8_t*>(std::calloc(total ? total : 1, 1));
    if (!st.bits) {
        source.CloseFont();
        return 0;
    }

    int advance = 0;
    int tallest = 0;
    p = begin;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned code = NextChar(p, end);
        source.FetchGlyph(code, &st.metrics[i], st.sizes[i] ? st.bits + st.offsets[i] : nullptr, st.sizes[i]);
        advance += st.metrics[i].cellIncX;
        if (st.metrics[i].blackBoxY > tallest)
            tallest = st.metrics[i].blackBoxY;
    }

    int width = variant == Variant::BoldCell ? advance : InkWidth(advance, st.metrics[count - 1]);
    int penX = Centre(boxX, boxWidth, width);
    int top0 = Centre(boxY, boxHeight, tallest);
    for (std::size_t i = 0; i < count; ++i) {
        const Metrics& m = st.metrics[i];
        GlyphBitmap g = {st.bits + st.offsets[i], st.sizes[i], m.blackBoxX, m.blackBoxY};
        int top = variant == Variant::Baseline ? top0 + ascent - m.originY : top0 + tallest - m.blackBoxY;
        DrawGlyph(surface, g, penX + m.originX, top, textColour, shadowColour);
        penX += m.cellIncX;
    }
    return source.CloseFont();
}

} // namespace glyph
