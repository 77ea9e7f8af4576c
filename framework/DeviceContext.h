// Device-context holders. CDC owns the DC it holds (created with CreateCompatibleDC or attached)
// and deletes it when destroyed, unless the handle was detached. The window DCs release or end
// painting instead. Selections return the handle that was selected before; the caller puts it back.
#pragma once
#include <windows.h>

#include "framework/GdiObject.h"

class CDC {
public:
    HDC m_hDC = nullptr;       // output
    HDC m_hAttribDC = nullptr; // attributes (the same handle unless set otherwise)

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // Takes ownership of dc (output and attribute handle); fails for null or when a DC is held.
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL DeleteDC();
    BOOL CreateCompatibleDC(HDC other);

    int SaveDC() const;
    BOOL RestoreDC(int savedState) const;

    HPEN SelectObject(CPen* pen);
    HBRUSH SelectObject(CBrush* brush);
    HFONT SelectObject(CFont* font) { return SelectFont(font); }
    HBITMAP SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region);
    HGDIOBJ SelectObject(HGDIOBJ object);
    virtual HFONT SelectFont(CFont* font);
    HGDIOBJ SelectStockObject(int index);
    int SelectClipRgn(CRgn* region);
    HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground);
    UINT RealizePalette();

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetMapMode(int mode);
    int GetMapMode() const;
    int SetStretchBltMode(int mode);
    POINT SetBrushOrg(int x, int y);
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int GetDeviceCaps(int index) const;
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const;

    BOOL TextOut(int x, int y, const char* text, int count);
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count, const INT* dx);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);
    BOOL SetPixelV(int x, int y, COLORREF color);
    // Fills with the colour through an opaque text-out of the rectangle; the background colour
    // is left set to color.
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FillSolidRect(const RECT* rect, COLORREF color);
    BOOL FillRect(const RECT* rect, HBRUSH brush);
    BOOL BitBlt(int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth, int srcHeight,
                    DWORD rop);
    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    BOOL Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    BOOL Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    BOOL Polygon(const POINT* points, int count);
    BOOL Polyline(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIconEx(int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags);
    BOOL DrawState(HBRUSH brush, DRAWSTATEPROC callback, LPARAM data, WPARAM length, int x, int y, int width,
                   int height, UINT flags);
};

// A memory DC compatible with another DC (the screen when none is given).
class CMemoryDC : public CDC {
public:
    explicit CMemoryDC(HDC compatibleWith = nullptr) { CreateCompatibleDC(compatibleWith); }
};

// GetDC of a window (the whole screen for a null window); released on destruction.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND window);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// GetWindowDC of a window; released on destruction.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(HWND window);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

// BeginPaint / EndPaint around the object's life.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND window);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// Selects an object into a DC and puts the previous one back on every path.
class CAutoSelect {
public:
    CAutoSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    CAutoSelect(const CAutoSelect&) = delete;
    CAutoSelect& operator=(const CAutoSelect&) = delete;
    ~CAutoSelect() {
        if (m_old && m_old != HGDI_ERROR)
            ::SelectObject(m_dc, m_old);
    }
    bool IsSelected() const { return m_old && m_old != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};
