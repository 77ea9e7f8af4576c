/*
 * Keeps glyph bitmaps and ascents per font and serves them to the text renderer through a source
 * that asks the font engine only on a miss. CGlyphStore holds, under one mutex, a map from font to
 * ascent and glyphs, and counts the bytes kept. When a new glyph would pass the limit, the whole
 * store is emptied first. CStoredGlyphSource reads through the store: OpenFont takes the ascent
 * from it or from the inner font, and a GlyphSize followed by FetchGlyph for the same code share
 * one lookup through the last-glyph slot.
 */
#include "graphics/GlyphCache.h"

#include <cstring>

namespace glyph {

bool CGlyphStore::FindAscent(const Font& font, int* ascent) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_fonts.find(font);
    if (it == m_fonts.end() || !it->second.hasAscent)
        return false;
    *ascent = it->second.ascent;
    return true;
}

void CGlyphStore::KeepAscent(const Font& font, int ascent) {
    std::lock_guard<std::mutex> hold(m_lock);
    // operator[] creates the entry, so an ascent can be kept for a font with no glyphs yet.
    FontEntry& entry = m_fonts[font];
    entry.hasAscent = true;
    entry.ascent = ascent;
}

CGlyphStore::GlyphRef CGlyphStore::FindGlyph(const Font& font, unsigned code) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_fonts.find(font);
    if (it == m_fonts.end())
        return nullptr;
    auto g = it->second.glyphs.find(code);
    return g == it->second.glyphs.end() ? nullptr : g->second;
}

void CGlyphStore::KeepGlyph(const Font& font, unsigned code, const GlyphRef& glyph) {
    if (!glyph)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    // The cost is the bitmap bytes plus the Glyph struct; e.g. 200 bitmap bytes cost 200 +
    // sizeof(Glyph).
    std::size_t cost = glyph->bits.size() + sizeof(Glyph);
    // A glyph costing more than the whole limit is not kept; the caller's reference still serves
    // this drawing.
    if (cost > m_limit)
        return;
    if (m_bytes + cost > m_limit) {
        // Every font, ascents included, is dropped to make room, so a later OpenFont opens the
        // engine again for its ascent.
        m_fonts.clear();
        m_bytes = 0;
    }
    auto inserted = m_fonts[font].glyphs.emplace(code, glyph);
    // A code already kept for the font leaves the first glyph and the byte count unchanged.
    if (inserted.second)
        m_bytes += cost;
}

void CGlyphStore::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_fonts.clear();
    m_bytes = 0;
}

std::size_t CGlyphStore::Bytes() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bytes;
}

bool CStoredGlyphSource::OpenFont(const char* face, int height, int weight) {
    CloseFont();
    // A null face is keyed as an empty name.
    m_font = {face ? face : "", height, weight};
    // The last-glyph slot belonged to the earlier font and must not answer for this one.
    m_hasLast = false;
    // With the ascent known, the engine font stays closed; a text whose glyphs are all stored
    // never opens it.
    if (!m_store.FindAscent(m_font, &m_ascent)) {
        if (!OpenInner())
            return false;
        m_ascent = m_inner.Ascent();
        m_store.KeepAscent(m_font, m_ascent);
    }
    m_open = true;
    return true;
}

bool CStoredGlyphSource::OpenInner() {
    if (!m_innerOpen)
        m_innerOpen = m_inner.OpenFont(m_font.face.c_str(), m_font.height, m_font.weight);
    return m_innerOpen;
}

CGlyphStore::GlyphRef CStoredGlyphSource::Lookup(unsigned code) {
    // GlyphSize then FetchGlyph for the same code cost a single store lookup.
    if (m_hasLast && m_lastCode == code)
        return m_last;
    CGlyphStore::GlyphRef found = m_store.FindGlyph(m_font, code);
    if (!found) {
        if (!OpenInner())
            return nullptr;
        auto glyph = std::make_shared<CGlyphStore::Glyph>();
        std::size_t size = m_inner.GlyphSize(code);
        // The bitmap is zero-filled so bytes the engine leaves unwritten read as no ink; a size of
        // 0 passes a null buffer.
        glyph->bits.assign(size, 0);
        std::memset(&glyph->metrics, 0, sizeof glyph->metrics);
        m_inner.FetchGlyph(code, &glyph->metrics, size ? glyph->bits.data() : nullptr, size);
        found = glyph;
        // The store may decline the glyph, but m_last still serves the FetchGlyph that follows.
        m_store.KeepGlyph(m_font, code, found);
    }
    m_last = found;
    m_lastCode = code;
    m_hasLast = true;
    return found;
}

std::size_t CStoredGlyphSource::GlyphSize(unsigned code) {
    // Before OpenFont or after CloseFont nothing is looked up and the size is 0.
    CGlyphStore::GlyphRef glyph = m_open ? Lookup(code) : nullptr;
    return glyph ? glyph->bits.size() : 0;
}

void CStoredGlyphSource::FetchGlyph(unsigned code, Metrics* metrics, void* buffer, std::size_t size) {
    CGlyphStore::GlyphRef glyph = m_open ? Lookup(code) : nullptr;
    if (!glyph) {
        std::memset(metrics, 0, sizeof *metrics);
        return;
    }
    *metrics = glyph->metrics;
    if (buffer && size)
        std::memcpy(buffer, glyph->bits.data(), size < glyph->bits.size() ? size : glyph->bits.size());
}

int CStoredGlyphSource::CloseFont() {
    // 0 when nothing is open, 1 when only the store was used, otherwise the inner source's result.
    if (!m_open && !m_innerOpen)
        return 0;
    m_open = false;
    m_hasLast = false;
    m_last.reset();
    if (!m_innerOpen)
        return 1;
    m_innerOpen = false;
    return m_inner.CloseFont();
}

} // namespace glyph
