// Outline text rendering from grey glyph bitmaps: the blend arithmetic, the placement rules and
// the renderer itself, written against two small interfaces (a glyph source and a pixel surface)
// so that it runs on any surface. No platform headers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace glyph {

using Colour = std::uint32_t; // 0x00BBGGRR
constexpr Colour kNoColour = 0xFFFFFFFFu;

// Coverage weights of one glyph level (0-64): background weight A = (256 - 4 level) mod 256,
// text weight B = 255 - A.
struct Weights {
    int background;
    int text;
};
Weights WeightsForLevel(int level);

// A pixel whose text weight is 150 or less blends over the surface and must read it; a heavier
// one uses the text colour as its background and reads nothing.
inline bool ReadsBackground(Weights w) {
    return w.text <= 150;
}

// Per channel: floor(background x A / 255) + floor(text x B / 255).
Colour Blend(Colour background, Colour text, Weights w);

// Metrics of one glyph, as the font engine reports them.
struct Metrics {
    int blackBoxX;
    int blackBoxY;
    int originX;
    int originY;
    int cellIncX;
    int cellIncY;
};

// Cell increment minus origin minus black-box width.
inline int RightBearing(const Metrics& m) {
    return m.cellIncX - m.originX - m.blackBoxX;
}
// Advance width minus the right bearing of the last glyph.
inline int InkWidth(int advance, const Metrics& last) {
    return advance - RightBearing(last);
}
// Start of a width centred in a box (truncating toward zero).
inline int Centre(int boxStart, int boxSize, int size) {
    return boxStart + (boxSize - size) / 2;
}

// One grey glyph bitmap: rows of the black-box width rounded up to 4 bytes, top row first.
// Levels outside the glyph's own rows and columns, or beyond the fetched data, read as 0.
struct GlyphBitmap {
    const std::uint8_t* data;
    std::size_t size;
    int width;
    int rows;
    int RowBytes() const { return (width + 3) & ~3; }
    int LevelAt(int row, int column) const;
};

enum class Variant {
    Baseline, // weight as given, glyphs on the font's baseline, ink width centred
    Bold,     // weight 600, glyphs bottom-aligned, ink width centred
    BoldCell, // weight 600, glyphs bottom-aligned, advance width centred
};

// Pixel memory a surface may lend the renderer: rows of 3- or 4-byte pixels, bytes B, G, R
// (a fourth byte is written as 0); y counts from the top.
struct PixelMemory {
    std::uint8_t* bits;
    std::ptrdiff_t rowStep; // from one row to the one below it
    int width, height, bytes;
};

class PixelSurface {
public:
    virtual ~PixelSurface() = default;
    virtual Colour GetPixel(int x, int y) = 0;
    virtual void SetPixel(int x, int y, Colour colour) = 0;
    // 1 and the memory when the renderer may blend straight into it, with the same results.
    virtual bool Memory(PixelMemory* memory) {
        (void)memory;
        return false;
    }
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Creates and selects the font (height, width height / 2, Shift-JIS, antialiased quality).
    virtual bool OpenFont(const char* face, int height, int weight) = 0;
    virtual int Ascent() = 0;
    // Size in bytes of the grey bitmap of a character code (lead byte << 8 | trail byte); 0 = none.
    virtual std::size_t GlyphSize(unsigned code) = 0;
    // Fetches the metrics and up to size bytes of the bitmap (buffer may be null when size is 0).
    // On failure the metrics are zeroed.
    virtual void FetchGlyph(unsigned code, Metrics* metrics, void* buffer, std::size_t size) = 0;
    // Selects the previous font back and deletes the created one; returns the deletion result.
    virtual int CloseFont() = 0;
};

// Draws text centred in the box. Returns 0 for a text without characters (no font is created)
// or when working storage cannot be had (nothing is drawn); otherwise CloseFont's result.
int RenderText(GlyphSource& source, PixelSurface& surface, const char* text, int boxX, int boxY, int boxWidth,
               int boxHeight, const char* face, int charHeight, int weight, Variant variant, Colour textColour,
               Colour shadowColour);

} // namespace glyph
