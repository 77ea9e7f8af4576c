/*
 * Wraps GDI handles so that each holder deletes the one handle it owns. Every Create function
 * passes the new handle through Adopt. Adopt refuses to replace a held handle and deletes the new
 * one instead, so a second Create on a live object fails without leaking. Queries on an empty
 * holder return 0, ERROR or CLR_INVALID rather than calling GDI. DeleteObject detaches before
 * deleting, so a holder is always empty afterwards. Move assignment first deletes its own handle,
 * then takes the other's.
 */
#include "framework/GdiObject.h"
#include "framework/TextCodec.h"

#include <cstdlib>
#include <cstring>

CGdiObject& CGdiObject::operator=(CGdiObject&& other) noexcept {
    // Without this guard, a self-move would delete the very handle it is about to keep.
    if (this != &other) {
        DeleteObject();
        m_hObject = other.m_hObject;
        other.m_hObject = nullptr;
    }
    return *this;
}

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ handle) {
    // Unlike Adopt, a refused handle is not deleted; the caller still owns it.
    if (!handle || m_hObject)
        return FALSE;
    m_hObject = handle;
    return TRUE;
}

BOOL CGdiObject::Adopt(HGDIOBJ created) {
    if (!created)
        return FALSE;
    if (m_hObject) {
        ::DeleteObject(created);
        return FALSE;
    }
    m_hObject = created;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the holder ends empty even when the platform refuses the delete.
    BOOL ok = ::DeleteObject(Detach());
    return ok;
}

int CGdiObject::GetObject(int size, void* buffer) const {
    // The narrow GetObjectA is used, matching the LOGFONTA size that GetLogFont passes.
    return m_hObject ? ::GetObjectA(m_hObject, size, buffer) : 0;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Adopt(::CreatePen(style, width, color));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Adopt(::CreateSolidBrush(color));
}
BOOL CBrush::CreateHatchBrush(int index, COLORREF color) {
    return Adopt(::CreateHatchBrush(index, color));
}
BOOL CBrush::CreatePatternBrush(HBITMAP bitmap) {
    return Adopt(::CreatePatternBrush(bitmap));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont) {
    return logFont ? Adopt(::CreateFontIndirectA(logFont)) : FALSE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const char* faceName) {
    // The face name goes through Widen because the wide CreateFontW is called.
    return Adopt(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                               outPrecision, clipPrecision, quality, pitchAndFamily, Widen(faceName).c_str()));
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, HDC dc) {
    LOGFONTA lf;
    // Everything but the character set, height and face name is zero. strncpy leaves no terminator
    // when the name fills the buffer, so the last byte is set by hand.
    std::memset(&lf, 0, sizeof lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (faceName) {
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* logFont, HDC dc) {
    if (!logFont)
        return FALSE;
    HDC screen = nullptr;
    if (!dc) {
        screen = ::GetDC(nullptr);
        dc = screen;
    }
    // The platform's 96 dots per inch is used when no DC was obtained or it reports no resolution.
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dpi <= 0)
        dpi = 96;
    LOGFONTA lf = *logFont;
    // Tenths of a point to device pixels, then to logical units of dc.
    POINT pts[2] = {{0, std::abs(logFont->lfHeight) * dpi / 720}, {0, 0}};
    if (dc)
        ::DPtoLP(dc, pts, 2);
    lf.lfHeight = -std::abs(pts[0].y - pts[1].y);
    // Only the screen DC taken here is released; a caller's dc is left alone.
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Adopt(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
    return Adopt(::CreateCompatibleBitmap(dc, width, height));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* logPalette) {
    return logPalette ? Adopt(::CreatePalette(logPalette)) : FALSE;
}

BOOL CPalette::CreateHalftonePalette(HDC dc) {
    return Adopt(::CreateHalftonePalette(dc));
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
    return m_hObject ? ::GetNearestPaletteIndex(GetHandle(), color) : CLR_INVALID;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    return m_hObject ? ::GetPaletteEntries(GetHandle(), start, count, entries) : 0;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Adopt(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
    return rect ? Adopt(::CreateRectRgnIndirect(rect)) : FALSE;
}

// The target region must already exist. Without one, ERROR is returned and nothing is created.
int CRgn::CombineRgn(HRGN a, HRGN b, int mode) {
    return m_hObject ? ::CombineRgn(GetHandle(), a, b, mode) : ERROR;
}

int CRgn::GetRgnBox(RECT* rect) const {
    return m_hObject ? ::GetRgnBox(GetHandle(), rect) : ERROR;
}
