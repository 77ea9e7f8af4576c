// The drawing operations of CDibBitmap that follow one pattern: lock, open a CBitmapDC on the
// bitmap (or borrow the batch's), one platform call, close, unlock.
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/Mbcs.h"
#include "graphics/DibBitmap.h"
#include "graphics/DibPixels.h"
#include "graphics/DrawScope.h"
#include "graphics/FontDescription.h"
#include "graphics/GlyphText.h"

// ---- batch --------------------------------------------------------------------------------------

void CDibBitmap::BeginDraw() {
    // The lock is taken before anything can fail and is held even when allocation fails, so every
    // BeginDraw needs a matching EndDraw.
    Lock();
    // A second BeginDraw replaces any earlier batch DC instead of nesting inside it.
    delete m_drawDC;
    m_drawDC = new (std::nothrow) CBitmapDC;
    if (!m_drawDC)
        return;
    m_drawDC->OpenOn(this);
    // Done after OpenOn, so the batch DC is fully set up before any drawing call borrows it.
    RealizePaletteInto(m_drawDC);
}

void CDibBitmap::EndDraw() {
    // Deleting a null batch DC does nothing, so EndDraw after a failed BeginDraw still only
    // unlocks.
    delete m_drawDC;
    m_drawDC = nullptr;
    Unlock();
}

// ---- state --------------------------------------------------------------------------------------

COLORREF CDibBitmap::SetTextColor(COLORREF colour) {
    CDrawScope s(*this);
    return s.H() ? ::SetTextColor(s.H(), colour) : 0;
}
COLORREF CDibBitmap::GetTextColor() {
    CDrawScope s(*this);
    return s.H() ? ::GetTextColor(s.H()) : 0;
}
COLORREF CDibBitmap::SetBkColor(COLORREF colour) {
    CDrawScope s(*this);
    return s.H() ? ::SetBkColor(s.H(), colour) : 0;
}
COLORREF CDibBitmap::GetBkColor() {
    CDrawScope s(*this);
    return s.H() ? ::GetBkColor(s.H()) : 0;
}
int CDibBitmap::SetBkMode(int mode) {
    CDrawScope s(*this);
    int old = s.H() ? ::SetBkMode(s.H(), mode) : 0;
    // When there is no DC or the call fails, the result is OPAQUE rather than 0.
    return old ? old : OPAQUE;
}
int CDibBitmap::GetBkMode() {
    CDrawScope s(*this);
    return s.H() ? ::GetBkMode(s.H()) : 0;
}
int CDibBitmap::SetMapMode(int mode) {
    CDrawScope s(*this);
    int old = s.H() ? ::SetMapMode(s.H(), mode) : 0;
    // When there is no DC or the call fails, the result is 2 rather than 0.
    return old ? old : 2;
}
int CDibBitmap::GetMapMode() {
    CDrawScope s(*this);
    return s.H() ? ::GetMapMode(s.H()) : 0;
}

// ---- text ---------------------------------------------------------------------------------------

int CDibBitmap::TextOut(int x, int y, const char* text, int count) {
    CDrawScope s(*this);
    return s.H() && text ? ::TextOutA(s.H(), x, y, text, count) : 0;
}
int CDibBitmap::TextOut(int x, int y, const CString& text) {
    // The CString length is passed, so the text is drawn without relying on a terminator.
    return TextOut(x, y, text.GetString(), text.GetLength());
}

namespace {
// Text with a point font (when a face is given), a colour (unless -1) and a transparent background.
template <class Draw> int WithFont(CBitmapDC& dc, COLORREF colour, int pointSize, const char* face, Draw draw) {
    // A scope without a DC draws nothing and returns 0 before any font is made.
    if (!dc.m_hDC)
        return 0;
    CFont font;
    HFONT kept = nullptr;
    bool created = false;
    // A font is made only when a face name is given. Otherwise the font already selected in the DC
    // is used.
    if (face && *face) {
        LOGFONTA lf = {};
        lf.lfHeight = pointSize; // tenths of a point
        lf.lfCharSet = DEFAULT_CHARSET;
        // The face name is cut at a character boundary to at most LF_FACESIZE - 1 bytes. The
        // zeroed LOGFONTA keeps it terminated.
        std::memcpy(lf.lfFaceName, face, mbcs::CutAtCharBoundary(face, std::strlen(face), LF_FACESIZE - 1));
        created = CreateRoundedPointFont(font, lf) != 0;
    }
    if (created)
        kept = dc.SelectFontHandle(font.GetHandle());
    // Neither the text colour nor the background mode is restored afterwards, so inside a batch
    // they carry over to later calls.
    if (colour != kNoColour)
        ::SetTextColor(dc.m_hDC, colour);
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    int result = draw(dc.m_hDC);
    // The earlier font is put back before the CFont is destroyed at scope end.
    if (created)
        dc.SelectFontHandle(kept);
    return result; // font deleted here, no longer selected
}
} // namespace

void CDibBitmap::TextOutFont(int x, int y, const char* text, int count, COLORREF colour, int pointSize,
                             const char* face) {
    CDrawScope s(*this);
    // The result of drawing is thrown away, because this overload returns nothing.
    WithFont(s.DC(), colour, pointSize, face, [&](HDC dc) { return text ? ::TextOutA(dc, x, y, text, count) : 0; });
}
void CDibBitmap::TextOutFont(int x, int y, const CString& text, COLORREF colour, int pointSize, const CString& face) {
    TextOutFont(x, y, text.GetString(), text.GetLength(), colour, pointSize, face.GetString());
}

int CDibBitmap::DrawText(const char* text, int count, RECT* rect, UINT format) {
    CDrawScope s(*this);
    return s.H() && text && rect ? ::DrawTextA(s.H(), text, count, rect, format) : 0;
}
int CDibBitmap::DrawText(const CString& text, RECT* rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

int CDibBitmap::DrawTextFont(const char* text, int count, RECT* rect, UINT format, COLORREF colour, int pointSize,
                             const char* face) {
    CDrawScope s(*this);
    return WithFont(s.DC(), colour, pointSize, face,
                    [&](HDC dc) { return text && rect ? ::DrawTextA(dc, text, count, rect, format) : 0; });
}
int CDibBitmap::DrawTextFont(const CString& text, RECT* rect, UINT format, COLORREF colour, int pointSize,
                             const CString& face) {
    // A count of -1 makes DrawTextA read up to the terminator instead of using a passed length.
    return DrawTextFont(text.GetString(), -1, rect, format, colour, pointSize, face.GetString());
}
int CDibBitmap::MeasureTextFont(RECT* rect, const CString& text, int pointSize, const CString& face) {
    // DT_CALCRECT makes DrawTextA widen or narrow rect to fit the text and draw nothing. The
    // colour 0 is set but has no visible effect.
    return DrawTextFont(text.GetString(), -1, rect, DT_CALCRECT | DT_EXTERNALLEADING | DT_EXPANDTABS, 0, pointSize,
                        face.GetString());
}

// Our own 24 and 32 bpp pixels are blended in memory; any other bitmap through its DC.
int CDibBitmap::GlyphText(const char* text, int x, int y, int w, int h, const char* face, int charHeight, int weight,
                          glyph::Variant variant, COLORREF textColour, COLORREF shadowColour) {
    CDibPixels pixels;
    Lock();
    // The lock is held while the pixels are opened, and each path below releases it before
    // returning.
    if (pixels.Open(*this)) {
        ::GdiFlush();
        CDibPixelSurface surface(pixels);
        int result = RenderStoredGlyphText(surface, text, x, y, w, h, face, charHeight, weight, variant, textColour,
                                           shadowColour);
        Unlock();
        return result;
    }
    Unlock();
    // The fallback draws through a DC scope, opened only after the lock from the in-memory try has
    // been released.
    CDrawScope s(*this);
    if (!s.H())
        return 0;
    CDcPixelSurface surface(s.H());
    return RenderGlyphText(s.H(), surface, text, x, y, w, h, face, charHeight, weight, variant, textColour,
                           shadowColour);
}
int CDibBitmap::GlyphTextOut(const char* text, int x, int y, int w, int h, const char* face, int charHeight, int weight,
                             COLORREF textColour, COLORREF shadowColour) {
    return GlyphText(text, x, y, w, h, face, charHeight, weight, glyph::Variant::Baseline, textColour, shadowColour);
}
int CDibBitmap::GlyphTextOutBold(const char* text, int x, int y, int w, int h, const char* face, int charHeight,
                                 COLORREF textColour, COLORREF shadowColour) {
    // Both bold variants pass a weight of 600. Only the Variant differs.
    return GlyphText(text, x, y, w, h, face, charHeight, 600, glyph::Variant::Bold, textColour, shadowColour);
}
int CDibBitmap::GlyphTextOutBoldCell(const char* text, int x, int y, int w, int h, const char* face, int charHeight,
                                     COLORREF textColour, COLORREF shadowColour) {
    return GlyphText(text, x, y, w, h, face, charHeight, 600, glyph::Variant::BoldCell, textColour, shadowColour);
}

// ---- pixels and fills ---------------------------------------------------------------------------

COLORREF CDibBitmap::GetPixel(int x, int y) {
    CDrawScope s(*this);
    return s.H() ? ::GetPixel(s.H(), x, y) : 0;
}
COLORREF CDibBitmap::SetPixel(int x, int y, COLORREF colour) {
    CDrawScope s(*this);
    return s.H() ? ::SetPixel(s.H(), x, y, colour) : 0;
}
int CDibBitmap::SetPixelV(int x, int y, COLORREF colour) {
    CDrawScope s(*this);
    return s.H() ? ::SetPixelV(s.H(), x, y, colour) : 0;
}
void CDibBitmap::FillSolidRect(const RECT* rect, COLORREF colour) {
    CDrawScope s(*this);
    s.DC().FillSolidRect(rect, colour);
}
void CDibBitmap::FillSolidRect(int x, int y, int w, int h, COLORREF colour) {
    CDrawScope s(*this);
    s.DC().FillSolidRect(x, y, w, h, colour);
}

void CDibBitmap::DefaultToOwnSize(int* w, int* h, int* srcW, int* srcH) const {
    // A zero width or height stands for the bitmap's own size, and null pointers are skipped. For
    // example, w = 0 on a 200-pixel-wide bitmap becomes 200.
    for (int* width : {w, srcW})
        if (width && *width == 0)
            *width = m_width;
    for (int* height : {h, srcH})
        if (height && *height == 0)
            *height = m_height;
}

// ---- other bitmaps ------------------------------------------------------------------------------

void CDibBitmap::BitBltFrom(CDC* source, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    // Only the destination size is defaulted. The source offsets are used exactly as given.
    DefaultToOwnSize(&w, &h);
    CDrawScope s(*this);
    if (s.H())
        ::BitBlt(s.H(), x, y, w, h, source ? source->m_hDC : nullptr, srcX, srcY, rop);
}

void CDibBitmap::DrawBitmapInto(CDibBitmap* bitmap, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    CDrawScope s(*this);
    if (bitmap && s.H())
        bitmap->DrawTo(&s.DC(), x, y, w, h, srcX, srcY, rop);
}
void CDibBitmap::StretchBitmapInto(CDibBitmap* bitmap, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                                   int srcH, DWORD rop) {
    CDrawScope s(*this);
    if (bitmap && s.H())
        bitmap->StretchTo(&s.DC(), x, y, w, h, srcX, srcY, srcW, srcH, rop);
}
void CDibBitmap::TileBitmapInto(CDibBitmap* bitmap, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    CDrawScope s(*this);
    if (bitmap && s.H())
        bitmap->TileTo(&s.DC(), x, y, w, h, srcX, srcY, rop);
}
void CDibBitmap::DrawResourceInto(UINT resourceId, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    // The bitmap is loaded from the resource for this one call and freed when the method returns.
    // If loading fails, nothing is drawn.
    CDibBitmap temporary(nullptr, resourceId, kNoColour);
    if (temporary.IsValid())
        DrawBitmapInto(&temporary, x, y, w, h, srcX, srcY, rop);
}
void CDibBitmap::StretchResourceInto(UINT resourceId, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                                     int srcH, DWORD rop) {
    CDibBitmap temporary(nullptr, resourceId, kNoColour);
    if (temporary.IsValid())
        StretchBitmapInto(&temporary, x, y, w, h, srcX, srcY, srcW, srcH, rop);
}
void CDibBitmap::TileResourceInto(UINT resourceId, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
    CDibBitmap temporary(nullptr, resourceId, kNoColour);
    if (temporary.IsValid())
        TileBitmapInto(&temporary, x, y, w, h, srcX, srcY, rop);
}

// ---- draw state ---------------------------------------------------------------------------------

namespace {
HBRUSH BrushOf(CBrush* brush) {
    // A null brush becomes a null HBRUSH for DrawStateA.
    return brush ? brush->GetHandle() : nullptr;
}
} // namespace

int CDibBitmap::DrawStateCallback(int x, int y, int w, int h, DRAWSTATEPROC callback, LPARAM data, UINT flags,
                                  CBrush* brush) {
    return DrawStateCallback(x, y, w, h, callback, data, flags, BrushOf(brush));
}
int CDibBitmap::DrawStateCallback(int x, int y, int w, int h, DRAWSTATEPROC callback, LPARAM data, UINT flags,
                                  HBRUSH brush) {
    CDrawScope s(*this);
    return s.H() ? ::DrawStateA(s.H(), brush, callback, data, 0, x, y, w, h, flags) : 0;
}
int CDibBitmap::DrawStateText(int x, int y, int w, int h, const char* text, UINT flags, BOOL prefix, int length,
                              CBrush* brush) {
    return DrawStateText(x, y, w, h, text, flags, prefix, length, BrushOf(brush));
}
int CDibBitmap::DrawStateText(int x, int y, int w, int h, const char* text, UINT flags, BOOL prefix, int length,
                              HBRUSH brush) {
    CDrawScope s(*this);
    // The text pointer and its length are passed in the data and wParam slots. The prefix flag
    // chooses between prefix text and plain text.
    return s.H() ? ::DrawStateA(s.H(), brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), x,
                                y, w, h, flags | (prefix ? DST_PREFIXTEXT : DST_TEXT))
                 : 0;
}
int CDibBitmap::DrawStateIcon(int x, int y, int w, int h, HICON icon, UINT flags, CBrush* brush) {
    return DrawStateIcon(x, y, w, h, icon, flags, BrushOf(brush));
}
int CDibBitmap::DrawStateIcon(int x, int y, int w, int h, HICON icon, UINT flags, HBRUSH brush) {
    CDrawScope s(*this);
    return s.H() ? ::DrawStateA(s.H(), brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, w, h, flags | DST_ICON)
                 : 0;
}
int CDibBitmap::DrawStateBitmapObject(int x, int y, CDibBitmap* bitmap, UINT flags, CBrush* brush) {
    if (!bitmap)
        return 0;
    // The source bitmap's own width and height are used, so the whole bitmap is drawn.
    return DrawStateBitmap(x, y, bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetBitmapHandle(), flags,
                           BrushOf(brush));
}
int CDibBitmap::DrawStateBitmap(int x, int y, int w, int h, CBitmap* bitmap, UINT flags, CBrush* brush) {
    return DrawStateBitmap(x, y, w, h, bitmap ? bitmap->GetHandle() : nullptr, flags, BrushOf(brush));
}
int CDibBitmap::DrawStateBitmap(int x, int y, int w, int h, HBITMAP bitmap, UINT flags, HBRUSH brush) {
    CDrawScope s(*this);
    return s.H() ? ::DrawStateA(s.H(), brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, w, h,
                                flags | DST_BITMAP)
                 : 0;
}

// ---- icons, shapes, selections, lines -----------------------------------------------------------

int CDibBitmap::DrawIcon(int x, int y, HICON icon) {
    CDrawScope s(*this);
    return s.H() ? ::DrawIcon(s.H(), x, y, icon) : 0;
}
int CDibBitmap::DrawIconEx(int x, int y, HICON icon, int w, int h, UINT step, HBRUSH brush, UINT flags) {
    CDrawScope s(*this);
    return s.H() ? ::DrawIconEx(s.H(), x, y, icon, w, h, step, brush, flags) : 0;
}
int CDibBitmap::GetPolyFillMode() {
    CDrawScope s(*this);
    return s.H() ? ::GetPolyFillMode(s.H()) : 0;
}
int CDibBitmap::SetPolyFillMode(int mode) {
    CDrawScope s(*this);
    return s.H() ? ::SetPolyFillMode(s.H(), mode) : 0;
}
int CDibBitmap::Polygon(const POINT* points, int count) {
    CDrawScope s(*this);
    return s.H() ? ::Polygon(s.H(), points, count) : 0;
}
int CDibBitmap::Polyline(const POINT* points, int count) {
    CDrawScope s(*this);
    return s.H() ? ::Polyline(s.H(), points, count) : 0;
}
int CDibBitmap::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
    CDrawScope s(*this);
    return s.H() ? ::PolyPolygon(s.H(), points, counts, polygons) : 0;
}
int CDibBitmap::Ellipse(int l, int t, int r, int b) {
    CDrawScope s(*this);
    return s.H() ? ::Ellipse(s.H(), l, t, r, b) : 0;
}
int CDibBitmap::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    CDrawScope s(*this);
    return s.H() ? ::Chord(s.H(), l, t, r, b, x1, y1, x2, y2) : 0;
}
int CDibBitmap::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    CDrawScope s(*this);
    return s.H() ? ::Pie(s.H(), l, t, r, b, x1, y1, x2, y2) : 0;
}
int CDibBitmap::Rectangle(int l, int t, int r, int b) {
    CDrawScope s(*this);
    return s.H() ? ::Rectangle(s.H(), l, t, r, b) : 0;
}
int CDibBitmap::RoundRect(int l, int t, int r, int b, int cw, int ch) {
    CDrawScope s(*this);
    return s.H() ? ::RoundRect(s.H(), l, t, r, b, cw, ch) : 0;
}
int CDibBitmap::SelectClipRegion(CRgn* region) {
    CDrawScope s(*this);
    return s.H() ? s.DC().SelectClipRegion(region) : 0;
}
HBITMAP CDibBitmap::SelectBitmap(CBitmap* bitmap) {
    CDrawScope s(*this);
    return s.H() ? s.DC().SelectBitmap(bitmap) : nullptr;
}
HFONT CDibBitmap::SelectFont(CFont* font) {
    CDrawScope s(*this);
    return s.H() ? s.DC().SelectFont(font) : nullptr;
}
HBRUSH CDibBitmap::SelectBrush(CBrush* brush) {
    CDrawScope s(*this);
    return s.H() ? s.DC().SelectBrush(brush) : nullptr;
}
HPEN CDibBitmap::SelectPen(CPen* pen) {
    CDrawScope s(*this);
    return s.H() ? s.DC().SelectPen(pen) : nullptr;
}
POINT CDibBitmap::MoveTo(int x, int y) {
    CDrawScope s(*this);
    // The previous position is {0, 0} when no DC could be opened.
    POINT old = {0, 0};
    if (s.H())
        ::MoveToEx(s.H(), x, y, &old);
    return old;
}
int CDibBitmap::LineTo(int x, int y) {
    CDrawScope s(*this);
    return s.H() ? ::LineTo(s.H(), x, y) : 0;
}

// ---- screen -------------------------------------------------------------------------------------

int CDibBitmap::GrabScreen(int x, int y, int w, int h, int screenX, int screenY) {
    // Width and height default to the bitmap's size. The screen rectangle below is then clipped to
    // the screen's bounds.
    DefaultToOwnSize(&w, &h);
    int screenW = ::GetSystemMetrics(SM_CXSCREEN);
    int screenH = ::GetSystemMetrics(SM_CYSCREEN);
    // For example, screenX = -10, w = 100 and a 1920-wide screen give left 0 and right 90. The
    // destination x moves right by 10 below so that the pixels line up.
    RECT r = {screenX > 0 ? screenX : 0, screenY > 0 ? screenY : 0, screenX + w < screenW ? screenX + w : screenW,
              screenY + h < screenH ? screenY + h : screenH};
    if (r.right <= r.left || r.bottom <= r.top || (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0))
        return 0;
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 0;
    int result = 0;
    {
        CDrawScope s(*this);
        if (s.H())
            result = ::BitBlt(s.H(), screenX < 0 ? x - screenX : x, screenY < 0 ? y - screenY : y, r.right - r.left,
                              r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    }
    ::ReleaseDC(nullptr, screen);
    return result;
}
