/*
 * Wraps GDI calls on a held device context so that a call on an empty object returns the matching
 * API's failure value (FALSE, 0, null, CLR_INVALID, ERROR or GDI_ERROR) instead of passing a null
 * handle. Drawing and setters use m_hDC and queries use m_hAttribDC; Attach sets both to one
 * handle and Detach clears both. A plain CDC deletes what it holds when destroyed. The client,
 * window and paint DCs detach first and hand the handle back with ReleaseDC or EndPaint, so the
 * base destructor then finds nothing to delete.
 */
#include "framework/DeviceContext.h"

// For the derived DCs, their own destructors have already detached, so DeleteDC here returns FALSE
// and does nothing.
CDC::~CDC() {
    DeleteDC();
}

// Refuses a second handle rather than overwriting one, so a held DC is never lost. A null dc, as
// from a failed GetDC or CreateCompatibleDC, leaves the object empty, and every later call then
// returns its failure value.
BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = dc;
    m_hAttribDC = dc;
    return TRUE;
}

// Gives up ownership by clearing both handles and returns the output handle, or null on an empty
// object.
HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return dc;
}

// Detaches before deleting, so the object is empty afterwards whatever ::DeleteDC returns.
BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// A null other asks GDI for a DC compatible with the screen; a null result from GDI makes Attach
// fail.
BOOL CDC::CreateCompatibleDC(HDC other) {
    if (m_hDC)
        return FALSE;
    return Attach(::CreateCompatibleDC(other));
}

int CDC::SaveDC() const {
    return m_hDC ? ::SaveDC(m_hDC) : 0;
}
BOOL CDC::RestoreDC(int savedState) const {
    return m_hDC ? ::RestoreDC(m_hDC, savedState) : FALSE;
}

// Every typed overload ends here. A null object never reaches GDI, and HGDI_ERROR is folded into
// null, so callers test only for null before putting the old object back.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    if (!m_hDC || !object)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, object);
    return old == HGDI_ERROR ? nullptr : old;
}

// A null wrapper pointer becomes a null handle, which the central overload refuses.
HPEN CDC::SelectObject(CPen* pen) {
    return static_cast<HPEN>(SelectObject(pen ? pen->m_hObject : nullptr));
}
HBRUSH CDC::SelectObject(CBrush* brush) {
    return static_cast<HBRUSH>(SelectObject(brush ? brush->m_hObject : nullptr));
}
HFONT CDC::SelectFont(CFont* font) {
    return static_cast<HFONT>(SelectObject(font ? font->m_hObject : nullptr));
}
HBITMAP CDC::SelectObject(CBitmap* bitmap) {
    return static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->m_hObject : nullptr));
}
// Regions go through the clip-region call, so this returns the region complexity (or ERROR), not a
// previous handle.
int CDC::SelectObject(CRgn* region) {
    return SelectClipRgn(region);
}
HGDIOBJ CDC::SelectStockObject(int index) {
    return SelectObject(::GetStockObject(index));
}
int CDC::SelectClipRgn(CRgn* region) {
    // A null region passes a null handle, which removes the clip region.
    return m_hDC ? ::SelectClipRgn(m_hDC, region ? region->GetHandle() : nullptr) : ERROR;
}
HPALETTE CDC::SelectPalette(HPALETTE palette, BOOL forceBackground) {
    return m_hDC ? ::SelectPalette(m_hDC, palette, forceBackground) : nullptr;
}
UINT CDC::RealizePalette() {
    return m_hDC ? ::RealizePalette(m_hDC) : GDI_ERROR;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    return m_hDC ? ::SetTextColor(m_hDC, color) : CLR_INVALID;
}
// Getters read the attribute DC, which is the same handle as the output DC after Attach.
COLORREF CDC::GetTextColor() const {
    return m_hAttribDC ? ::GetTextColor(m_hAttribDC) : CLR_INVALID;
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return m_hDC ? ::SetBkColor(m_hDC, color) : CLR_INVALID;
}
COLORREF CDC::GetBkColor() const {
    return m_hAttribDC ? ::GetBkColor(m_hAttribDC) : CLR_INVALID;
}
int CDC::SetBkMode(int mode) {
    return m_hDC ? ::SetBkMode(m_hDC, mode) : 0;
}
int CDC::GetBkMode() const {
    return m_hAttribDC ? ::GetBkMode(m_hAttribDC) : 0;
}
int CDC::SetMapMode(int mode) {
    return m_hDC ? ::SetMapMode(m_hDC, mode) : 0;
}
int CDC::GetMapMode() const {
    return m_hAttribDC ? ::GetMapMode(m_hAttribDC) : 0;
}
int CDC::SetStretchBltMode(int mode) {
    return m_hDC ? ::SetStretchBltMode(m_hDC, mode) : 0;
}
// Returns the previous brush origin, or {0,0} when no DC is held.
POINT CDC::SetBrushOrg(int x, int y) {
    POINT old = {0, 0};
    if (m_hDC)
        ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}
int CDC::SetPolyFillMode(int mode) {
    return m_hDC ? ::SetPolyFillMode(m_hDC, mode) : 0;
}
int CDC::GetPolyFillMode() const {
    return m_hAttribDC ? ::GetPolyFillMode(m_hAttribDC) : 0;
}
int CDC::GetDeviceCaps(int index) const {
    return m_hAttribDC ? ::GetDeviceCaps(m_hAttribDC, index) : 0;
}
BOOL CDC::GetTextMetrics(TEXTMETRICA* metrics) const {
    return m_hAttribDC ? ::GetTextMetricsA(m_hAttribDC, metrics) : FALSE;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count) {
    return m_hDC ? ::TextOutA(m_hDC, x, y, text, count) : FALSE;
}
int CDC::DrawText(const char* text, int count, RECT* rect, UINT format) {
    return m_hDC ? ::DrawTextA(m_hDC, text, count, rect, format) : 0;
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count, const INT* dx) {
    return m_hDC ? ::ExtTextOutA(m_hDC, x, y, options, rect, text, static_cast<UINT>(count), dx) : FALSE;
}
COLORREF CDC::GetPixel(int x, int y) const {
    return m_hDC ? ::GetPixel(m_hDC, x, y) : CLR_INVALID;
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    return m_hDC ? ::SetPixel(m_hDC, x, y, color) : CLR_INVALID;
}
BOOL CDC::SetPixelV(int x, int y, COLORREF color) {
    return m_hDC ? ::SetPixelV(m_hDC, x, y, color) : FALSE;
}

// Converts width and height to edges: x=10, y=20, width=30, height=5 gives the rectangle
// {10,20,40,25}.
void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    RECT rect = {x, y, x + width, y + height};
    FillSolidRect(&rect, color);
}

// An opaque ExtTextOut with no characters paints rect in the background colour without creating a
// brush; the 0,0 origin is never used because no text is drawn.
void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    if (!m_hDC || !rect)
        return;
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

BOOL CDC::FillRect(const RECT* rect, HBRUSH brush) {
    return m_hDC ? ::FillRect(m_hDC, rect, brush) != 0 : FALSE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop) {
    return m_hDC ? ::BitBlt(m_hDC, x, y, width, height, source, srcX, srcY, rop) : FALSE;
}
BOOL CDC::StretchBlt(int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth, int srcHeight,
                     DWORD rop) {
    return m_hDC ? ::StretchBlt(m_hDC, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight, rop) : FALSE;
}
// Returns the previous current position, or {0,0} when no DC is held.
POINT CDC::MoveTo(int x, int y) {
    POINT old = {0, 0};
    if (m_hDC)
        ::MoveToEx(m_hDC, x, y, &old);
    return old;
}
BOOL CDC::LineTo(int x, int y) {
    return m_hDC ? ::LineTo(m_hDC, x, y) : FALSE;
}
BOOL CDC::Rectangle(int l, int t, int r, int b) {
    return m_hDC ? ::Rectangle(m_hDC, l, t, r, b) : FALSE;
}
BOOL CDC::Ellipse(int l, int t, int r, int b) {
    return m_hDC ? ::Ellipse(m_hDC, l, t, r, b) : FALSE;
}
BOOL CDC::RoundRect(int l, int t, int r, int b, int cw, int ch) {
    return m_hDC ? ::RoundRect(m_hDC, l, t, r, b, cw, ch) : FALSE;
}
BOOL CDC::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return m_hDC ? ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2) : FALSE;
}
BOOL CDC::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return m_hDC ? ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2) : FALSE;
}
BOOL CDC::Polygon(const POINT* points, int count) {
    return m_hDC ? ::Polygon(m_hDC, points, count) : FALSE;
}
BOOL CDC::Polyline(const POINT* points, int count) {
    return m_hDC ? ::Polyline(m_hDC, points, count) : FALSE;
}
BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
    return m_hDC ? ::PolyPolygon(m_hDC, points, counts, polygons) : FALSE;
}
BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    return m_hDC ? ::DrawIcon(m_hDC, x, y, icon) : FALSE;
}
BOOL CDC::DrawIconEx(int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags) {
    return m_hDC ? ::DrawIconEx(m_hDC, x, y, icon, width, height, step, brush, flags) : FALSE;
}
BOOL CDC::DrawState(HBRUSH brush, DRAWSTATEPROC callback, LPARAM data, WPARAM length, int x, int y, int width,
                    int height, UINT flags) {
    return m_hDC ? ::DrawStateA(m_hDC, brush, callback, data, length, x, y, width, height, flags) : FALSE;
}

// The window is kept because ReleaseDC needs the same window as GetDC. If GetDC returns null,
// Attach fails and the destructor skips the release.
CClientDC::CClientDC(HWND window) : m_hWnd(window) {
    Attach(::GetDC(window));
}
// Detaching hands the handle to ReleaseDC, so the base destructor does not delete a DC that has to
// be released.
CClientDC::~CClientDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(HWND window) : m_hWnd(window) {
    Attach(::GetWindowDC(window));
}
CWindowDC::~CWindowDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

// m_ps starts zeroed and BeginPaint fills it; EndPaint later needs the same structure.
CPaintDC::CPaintDC(HWND window) : m_ps(), m_hWnd(window) {
    Attach(::BeginPaint(window, &m_ps));
}
// Detach keeps the base destructor from deleting the paint DC. EndPaint runs even when BeginPaint
// returned null.
CPaintDC::~CPaintDC() {
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
