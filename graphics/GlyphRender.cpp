/*
 * Draws a text of the code page with grey glyph bitmaps into a pixel surface, with an optional
 * shadow one pixel down and right. RenderText opens the font, sizes every glyph and fetches all of
 * them into one buffer, then places the run in the box. It draws each glyph either straight into
 * memory the surface lends or through the surface's calls. Levels up to 64 blend through tables
 * built once; larger levels use Blend directly. After a successful OpenFont every return path
 * closes the font, and the final result is CloseFont's.
 */
#include "graphics/GlyphRender.h"

#include <cstdlib>
#include <cstring>

#include "framework/Mbcs.h"

namespace glyph {

Weights WeightsForLevel(int level) {
    // The mask keeps a in 0..255; e.g. level 16 gives {192, 63} and level 32 gives {128, 127},
    // while levels 0 and 64 both give {0, 255}.
    int a = (256 - 4 * level) & 0xFF;
    return {a, 255 - a};
}

Colour Blend(Colour background, Colour text, Weights w) {
    Colour result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int bg = static_cast<int>((background >> shift) & 0xFF);
        int fg = static_cast<int>((text >> shift) & 0xFF);
        // With weights that sum to 255 the channel stays at most 255; e.g. bg 255, fg 0, weights
        // {128, 127} give 128.
        int c = bg * w.background / 255 + fg * w.text / 255;
        result |= static_cast<Colour>(c & 0xFF) << shift;
    }
    return result;
}

int GlyphBitmap::LevelAt(int row, int column) const {
    // Positions outside the bitmap read as 0, which means no ink.
    if (!data || row < 0 || column < 0 || row >= rows || column >= RowBytes())
        return 0;
    std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(RowBytes()) + column;
    // Data shorter than rows times RowBytes reads 0 past its end.
    return offset < size ? data[offset] : 0;
}

namespace {

// A character code of the code page: a double-byte character as lead << 8 | trail.
unsigned NextChar(const unsigned char*& p, const unsigned char* end) {
    // A lead byte at the end of the text, with no trail byte left, is returned alone; the bytes
    // 0x82, 0xA0 give 0x82A0.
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
    // All four buffers are freed on every return path of RenderText; free of null does nothing.
    ~Storage() {
        std::free(metrics);
        std::free(offsets);
        std::free(sizes);
        std::free(bits);
    }
};

// Pixels through the surface's calls.
struct SurfaceAccess {
    PixelSurface& surface;
    Colour Get(int x, int y) const { return surface.GetPixel(x, y); }
    void Set(int x, int y, Colour c) const { surface.SetPixel(x, y, c); }
};

// Pixels straight in the memory a surface lends, read and written as its calls would.
struct MemoryAccess {
    PixelMemory m;
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m.width && y < m.height; }
    std::uint8_t* At(int x, int y) const { return m.bits + m.rowStep * y + static_cast<std::ptrdiff_t>(x) * m.bytes; }
    Colour Get(int x, int y) const {
        if (!Inside(x, y))
            return kNoColour;
        const std::uint8_t* p = At(x, y);
        // Bytes are in B, G, R order, as CDibPixels reads them, so red lands in the low byte of
        // the colour.
        return static_cast<Colour>(p[2]) | static_cast<Colour>(p[1]) << 8 | static_cast<Colour>(p[0]) << 16;
    }
    void Set(int x, int y, Colour c) const {
        if (!Inside(x, y))
            return;
        std::uint8_t* p = At(x, y);
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        // The fourth byte of a 32 bpp pixel is cleared, as SetPixelV leaves it.
        if (m.bytes == 4)
            p[3] = 0;
    }
};

// Blend for every level and channel value, worked out once: floor(v x A / 255) and
// floor(v x B / 255) of the level's weights.
struct BlendTable {
    std::uint8_t background[65][256];
    std::uint8_t text[65][256];
    // E.g. level 32 has weights {128, 127}, so background[32][200] = 100 and text[32][200] = 99.
    BlendTable() {
        for (int level = 0; level <= 64; ++level) {
            Weights w = WeightsForLevel(level);
            for (int v = 0; v < 256; ++v) {
                background[level][v] = static_cast<std::uint8_t>(v * w.background / 255);
                text[level][v] = static_cast<std::uint8_t>(v * w.text / 255);
            }
        }
    }
    Colour Blend(Colour background_, Colour text_, int level) const {
        Colour result = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            int c = background[level][(background_ >> shift) & 0xFF] + text[level][(text_ >> shift) & 0xFF];
            result |= static_cast<Colour>(c & 0xFF) << shift;
        }
        return result;
    }
};

const BlendTable& Table() {
    // A function-local static is built once, on the first call.
    static const BlendTable table;
    return table;
}

// The colours of one drawing: text and shadow over the text colour, for every level (what a
// pixel that reads no background becomes).
struct Solid {
    Colour text[65];
    Colour shadow[65];
    Solid(Colour textColour, Colour shadowColour) {
        const BlendTable& table = Table();
        for (int v = 0; v <= 64; ++v) {
            // Blending the text colour with itself gives what a pixel becomes when the text colour
            // stands in for its background.
            text[v] = table.Blend(textColour, textColour, v);
            shadow[v] = shadowColour == kNoColour ? 0 : table.Blend(textColour, shadowColour, v);
        }
    }
};

template <class Access>
void DrawGlyph(const Access& surface, const GlyphBitmap& g, int left, int top, Colour textColour, Colour shadowColour,
               const Solid& solid) {
    const BlendTable& table = Table();
    const int rowBytes = g.RowBytes();
    // When every row is there the levels are read straight; LevelAt reads what may be short.
    const bool whole = g.data && g.rows > 0 && static_cast<std::size_t>(g.rows) * rowBytes <= g.size;
    for (int r = 0; r < g.rows; ++r) {
        const std::uint8_t* row = whole ? g.data + static_cast<std::size_t>(r) * rowBytes : nullptr;
        for (int c = 0; c < rowBytes; ++c) {
            // Four zero levels at an aligned offset are skipped at once: c += 3 plus the loop's
            // ++c moves on by 4.
            if (row && (c & 3) == 0 && c + 4 <= rowBytes) {
                std::uint32_t four;
                std::memcpy(&four, row + c, 4);
                if (four == 0) {
                    c += 3;
                    continue;
                }
            }
            int v = row ? row[c] : g.LevelAt(r, c);
            if (v == 0)
                continue;
            Weights w = WeightsForLevel(v);
            // When the weights do not read the background, the precomputed solid colour is written
            // and the surface is not read.
            bool reads = ReadsBackground(w);
            // Levels beyond the engine's 64 take the arithmetic itself.
            bool tabled = v <= 64;
            int x = left + c;
            int y = top + r;
            if (!tabled) {
                Colour bg = reads ? surface.Get(x, y) : textColour;
                surface.Set(x, y, Blend(bg, textColour, w));
            } else if (reads) {
                surface.Set(x, y, table.Blend(surface.Get(x, y), textColour, v));
            } else {
                surface.Set(x, y, solid.text[v]);
            }
            // The shadow pixel lies where a later row is drawn, so a glyph pixel there draws over
            // or blends onto it.
            if (shadowColour != kNoColour && (g.LevelAt(r, c + 1) != 0 || g.LevelAt(r + 1, c) != 0)) {
                if (!tabled) {
                    Colour sbg = reads ? surface.Get(x + 1, y + 1) : textColour;
                    surface.Set(x + 1, y + 1, Blend(sbg, shadowColour, w));
                } else if (reads) {
                    surface.Set(x + 1, y + 1, table.Blend(surface.Get(x + 1, y + 1), shadowColour, v));
                } else {
                    surface.Set(x + 1, y + 1, solid.shadow[v]);
                }
            }
        }
    }
}

} // namespace

int RenderText(GlyphSource& source, PixelSurface& surface, const char* text, int boxX, int boxY, int boxWidth,
               int boxHeight, const char* face, int charHeight, int weight, Variant variant, Colour textColour,
               Colour shadowColour) {
    // Null or empty text draws nothing and returns 0 without opening a font.
    if (!text)
        return 0;
    std::size_t length = std::strlen(text);
    std::size_t count = mbcs::CharCount(text, length);
    if (count == 0)
        return 0;
    // Every variant but Baseline draws at weight 600.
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
        // Stops before the summed slot sizes would overflow size_t.
        if (total > SIZE_MAX - room) {
            source.CloseFont();
            return 0;
        }
        total += room;
    }
    // At least one byte is asked for, so a null result always means the allocation failed.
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

    const Solid solid(textColour, shadowColour);
    PixelMemory memory = {};
    const bool direct = surface.Memory(&memory) && memory.bits && (memory.bytes == 3 || memory.bytes == 4);
    // count is at least 1 here, so the last glyph's metrics exist; BoldCell places the run by the
    // summed cell advances.
    int width = variant == Variant::BoldCell ? advance : InkWidth(advance, st.metrics[count - 1]);
    int penX = Centre(boxX, boxWidth, width);
    int top0 = Centre(boxY, boxHeight, tallest);
    for (std::size_t i = 0; i < count; ++i) {
        const Metrics& m = st.metrics[i];
        GlyphBitmap g = {st.bits + st.offsets[i], st.sizes[i], m.blackBoxX, m.blackBoxY};
        // Baseline aligns each glyph origin ascent below top0; the other variants bottom-align
        // black boxes to the tallest, e.g. tallest 20 and a 12-pixel box give top0 + 8.
        int top = variant == Variant::Baseline ? top0 + ascent - m.originY : top0 + tallest - m.blackBoxY;
        if (direct)
            DrawGlyph(MemoryAccess{memory}, g, penX + m.originX, top, textColour, shadowColour, solid);
        else
            DrawGlyph(SurfaceAccess{surface}, g, penX + m.originX, top, textColour, shadowColour, solid);
        penX += m.cellIncX;
    }
    return source.CloseFont();
}

} // namespace glyph
