// Grey glyph bitmaps kept per font and character, so that drawing a text again asks the font
// engine nothing. The store is shared by every drawing thread; a source reads through it and
// opens the engine's font only for a glyph it has not seen. No platform headers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/GlyphRender.h"

namespace glyph {

class CGlyphStore {
public:
    // Everything is dropped once the bitmaps kept pass this many bytes.
    explicit CGlyphStore(std::size_t byteLimit = 4u << 20) : m_limit(byteLimit) {}

    struct Font {
        std::string face;
        int height;
        int weight;
        bool operator<(const Font& o) const {
            return std::tie(face, height, weight) < std::tie(o.face, o.height, o.weight);
        }
    };
    struct Glyph {
        Metrics metrics;
        std::vector<std::uint8_t> bits;
    };

    // 1 and the value when known.
    bool FindAscent(const Font& font, int* ascent);
    void KeepAscent(const Font& font, int ascent);
    using GlyphRef = std::shared_ptr<const Glyph>; // stays valid after the store lets it go
    GlyphRef FindGlyph(const Font& font, unsigned code);
    void KeepGlyph(const Font& font, unsigned code, const GlyphRef& glyph);
    void Clear();
    std::size_t Bytes();

private:
    struct FontEntry {
        bool hasAscent = false;
        int ascent = 0;
        std::map<unsigned, GlyphRef> glyphs;
    };
    std::mutex m_lock;
    std::map<Font, FontEntry> m_fonts;
    std::size_t m_bytes = 0;
    std::size_t m_limit;
};

// A glyph source that answers from the store and asks the inner source (the font engine) only
// for what the store lacks. The inner font is opened at the first such question and closed by
// CloseFont, which returns 1 when no font had to be opened.
class CStoredGlyphSource : public GlyphSource {
public:
    CStoredGlyphSource(GlyphSource& inner, CGlyphStore& store) : m_inner(inner), m_store(store) {}
    ~CStoredGlyphSource() override { CloseFont(); }
    bool OpenFont(const char* face, int height, int weight) override;
    int Ascent() override { return m_ascent; }
    std::size_t GlyphSize(unsigned code) override;
    void FetchGlyph(unsigned code, Metrics* metrics, void* buffer, std::size_t size) override;
    int CloseFont() override;

private:
    bool OpenInner();
    // The glyph from the store, fetched from the inner source first when missing.
    CGlyphStore::GlyphRef Lookup(unsigned code);

    GlyphSource& m_inner;
    CGlyphStore& m_store;
    CGlyphStore::Font m_font = {std::string(), 0, 0};
    bool m_open = false;      // between OpenFont and CloseFont
    bool m_innerOpen = false; // the inner font is open
    int m_ascent = 0;
    unsigned m_lastCode = 0; // the glyph GlyphSize last found, kept for the FetchGlyph after it
    bool m_hasLast = false;
    CGlyphStore::GlyphRef m_last;
};

} // namespace glyph
