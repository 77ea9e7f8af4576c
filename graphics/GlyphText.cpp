#include "graphics/GlyphText.h"
#include "framework/TextCodec.h"
#include "graphics/GlyphCache.h"

#include <cstring>
#include <new>

namespace {
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The glyphs of every font drawn so far, for all threads.
glyph::CGlyphStore& Store() {
    static glyph::CGlyphStore store;
    return store;
}

int Render(HDC dc, const char* text, int x, int y, int width, int height, const char* face, int charHeight, int weight,
           glyph::Variant variant, COLORREF textColour, COLORREF shadowColour) {
    CDcPixelSurface surface(dc);
    return RenderGlyphText(dc, surface, text, x, y, width, height, face, charHeight, weight, variant, textColour,
                           shadowColour);
}
} // namespace

int RenderGlyphText(HDC dc, glyph::PixelSurface& surface, const char* text, int x, int y, int width, int height,
                    const char* face, int charHeight, int weight, glyph::Variant variant, COLORREF textColour,
                    COLORREF shadowColour) {
    CDcGlyphSource engine(dc);
    // Glyphs from the store hold for pixel units without a world transform only.
    if (::GetMapMode(dc) == MM_TEXT && ::GetGraphicsMode(dc) == GM_COMPATIBLE) {
        glyph::CStoredGlyphSource stored(engine, Store());
        return glyph::RenderText(stored, surface, text, x, y, width, height, face, charHeight, weight, variant,
                                 textColour, shadowColour);
    }
    return glyph::RenderText(engine, surface, text, x, y, width, height, face, charHeight, weight, variant, textColour,
                             shadowColour);
}

namespace {
// The font engine on a memory DC of its own, made only when the store lacks a glyph.
class CLazyDcGlyphSource : public glyph::GlyphSource {
public:
    ~CLazyDcGlyphSource() override { CloseFont(); }
    bool OpenFont(const char* face, int height, int weight) override {
        CloseFont();
        m_dc = ::CreateCompatibleDC(nullptr);
        if (!m_dc)
            return false;
        m_engine = new (std::nothrow) CDcGlyphSource(m_dc);
        return m_engine && m_engine->OpenFont(face, height, weight);
    }
    int Ascent() override { return m_engine ? m_engine->Ascent() : 0; }
    std::size_t GlyphSize(unsigned code) override { return m_engine ? m_engine->GlyphSize(code) : 0; }
    void FetchGlyph(unsigned code, glyph::Metrics* metrics, void* buffer, std::size_t size) override {
        if (m_engine)
            m_engine->FetchGlyph(code, metrics, buffer, size);
        else
            std::memset(metrics, 0, sizeof *metrics);
    }
    int CloseFont() override {
        int result = m_engine ? m_engine->CloseFont() : 0;
        delete m_engine;
        m_engine = nullptr;
        if (m_dc)
            ::DeleteDC(m_dc);
        m_dc = nullptr;
        return result;
    }

private:
    HDC m_dc = nullptr;
    CDcGlyphSource* m_engine = nullptr;
};
} // namespace

int RenderStoredGlyphText(glyph::PixelSurface& surface, const char* text, int x, int y, int width, int height,
                          const char* face, int charHeight, int weight, glyph::Variant variant, COLORREF textColour,
                          COLORREF shadowColour) {
    CLazyDcGlyphSource engine;
    glyph::CStoredGlyphSource stored(engine, Store());
    return glyph::RenderText(stored, surface, text, x, y, width, height, face, charHeight, weight, variant, textColour,
                             shadowColour);
}

void ForgetStoredGlyphs() {
    Store().Clear();
}

bool CDcGlyphSource::OpenFont(const char* face, int height, int weight) {
    CloseFont();
    // The face name is code page 932 text whatever the system's code page.
    m_font = ::CreateFontW(height, height / 2, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(face).c_str());
    if (!m_font)
        return false;
    m_oldFont = ::SelectObject(m_dc, m_font);
    if (m_oldFont == HGDI_ERROR)
        m_oldFont = nullptr;
    TEXTMETRICA tm;
    std::memset(&tm, 0, sizeof tm);
    ::GetTextMetricsA(m_dc, &tm);
    m_ascent = tm.tmAscent;
    return true;
}

std::size_t CDcGlyphSource::GlyphSize(unsigned code) {
    GLYPHMETRICS gm;
    DWORD size = ::GetGlyphOutlineA(m_dc, code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity);
    return size == GDI_ERROR ? 0 : size;
}

void CDcGlyphSource::FetchGlyph(unsigned code, glyph::Metrics* metrics, void* buffer, std::size_t size) {
    GLYPHMETRICS gm;
    std::memset(&gm, 0, sizeof gm);
    DWORD got = ::GetGlyphOutlineA(m_dc, code, GGO_GRAY8_BITMAP, &gm, buffer ? static_cast<DWORD>(size) : 0, buffer,
                                   &kIdentity);
    if (got == GDI_ERROR)
        std::memset(&gm, 0, sizeof gm);
    metrics->blackBoxX = static_cast<int>(gm.gmBlackBoxX);
    metrics->blackBoxY = static_cast<int>(gm.gmBlackBoxY);
    metrics->originX = gm.gmptGlyphOrigin.x;
    metrics->originY = gm.gmptGlyphOrigin.y;
    metrics->cellIncX = gm.gmCellIncX;
    metrics->cellIncY = gm.gmCellIncY;
}

int CDcGlyphSource::CloseFont() {
    if (!m_font)
        return 0;
    if (m_oldFont)
        ::SelectObject(m_dc, m_oldFont);
    m_oldFont = nullptr;
    int result = ::DeleteObject(m_font);
    m_font = nullptr;
    return result;
}

int GlyphTextOut(HDC dc, const char* text, int x, int y, int width, int height, const char* face, int charHeight,
                 int weight, COLORREF textColour, COLORREF shadowColour) {
    return Render(dc, text, x, y, width, height, face, charHeight, weight, glyph::Variant::Baseline, textColour,
                  shadowColour);
}

int GlyphTextOutBold(HDC dc, const char* text, int x, int y, int width, int height, const char* face, int charHeight,
                     COLORREF textColour, COLORREF shadowColour) {
    return Render(dc, text, x, y, width, height, face, charHeight, 600, glyph::Variant::Bold, textColour, shadowColour);
}

int GlyphTextOutBoldCell(HDC dc, const char* text, int x, int y, int width, int height, const char* face,
                         int charHeight, COLORREF textColour, COLORREF shadowColour) {
    return Render(dc, text, x, y, width, height, face, charHeight, 600, glyph::Variant::BoldCell, textColour,
                  shadowColour);
}
