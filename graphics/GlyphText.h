// The outline text renderers on a device context: text centred in a box, smoothed from the font
// engine's 65-level grey glyph bitmaps, with an optional one-pixel drop shadow (-1 = none).
// Each returns 0 for an empty text, otherwise the result of deleting the font it created.
#pragma once
#include <windows.h>

#include "graphics/GlyphRender.h"

// Glyphs from GetGlyphOutlineA (GGO_GRAY8_BITMAP) on a device context.
class CDcGlyphSource : public glyph::GlyphSource {
public:
    explicit CDcGlyphSource(HDC dc) : m_dc(dc) {}
    ~CDcGlyphSource() override { CloseFont(); }
    bool OpenFont(const char* face, int height, int weight) override;
    int Ascent() override { return m_ascent; }
    std::size_t GlyphSize(unsigned code) override;
    void FetchGlyph(unsigned code, glyph::Metrics* metrics, void* buffer, std::size_t size) override;
    int CloseFont() override;

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    int m_ascent = 0;
};

// Pixels through GetPixel / SetPixelV.
class CDcPixelSurface : public glyph::PixelSurface {
public:
    explicit CDcPixelSurface(HDC dc) : m_dc(dc) {}
    glyph::Colour GetPixel(int x, int y) override { return ::GetPixel(m_dc, x, y); }
    void SetPixel(int x, int y, glyph::Colour colour) override { ::SetPixelV(m_dc, x, y, colour); }

private:
    HDC m_dc;
};

// The renderer with fonts from dc and pixels on surface; glyphs come from a store shared by all
// calls whenever dc uses pixel units (MM_TEXT, no world transform).
int RenderGlyphText(HDC dc, glyph::PixelSurface& surface, const char* text, int x, int y, int width, int height,
                    const char* face, int charHeight, int weight, glyph::Variant variant, COLORREF textColour,
                    COLORREF shadowColour);
// The same without a DC of the caller's: a memory DC is made only for glyphs the store lacks.
int RenderStoredGlyphText(glyph::PixelSurface& surface, const char* text, int x, int y, int width, int height,
                          const char* face, int charHeight, int weight, glyph::Variant variant, COLORREF textColour,
                          COLORREF shadowColour);
// Empties the glyph store (tests).
void ForgetStoredGlyphs();

int GlyphTextOut(HDC dc, const char* text, int x, int y, int width, int height, const char* face, int charHeight,
                 int weight, COLORREF textColour, COLORREF shadowColour);
int GlyphTextOutBold(HDC dc, const char* text, int x, int y, int width, int height, const char* face, int charHeight,
                     COLORREF textColour, COLORREF shadowColour);
int GlyphTextOutBoldCell(HDC dc, const char* text, int x, int y, int width, int height, const char* face,
                         int charHeight, COLORREF textColour, COLORREF shadowColour);
