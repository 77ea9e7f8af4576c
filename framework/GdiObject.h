// GDI object holders. Each object owns the handle it holds and deletes it when it is destroyed,
// unless the handle was taken back out with Detach. Holders are move-only: no handle is ever
// deleted twice.
#pragma once
#include <windows.h>

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    explicit CGdiObject(HGDIOBJ handle) : m_hObject(handle) {}
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    CGdiObject(CGdiObject&& other) noexcept : m_hObject(other.m_hObject) { other.m_hObject = nullptr; }
    CGdiObject& operator=(CGdiObject&& other) noexcept;
    virtual ~CGdiObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Takes ownership of handle; fails (0) for a null handle or when a handle is already held.
    BOOL Attach(HGDIOBJ handle);
    // Gives the handle back to the caller, who owns it from then on.
    HGDIOBJ Detach();
    // Deletes the held handle; 0 when none was held or the platform refused.
    BOOL DeleteObject();
    int GetObject(int size, void* buffer) const;
    UINT GetObjectType() const { return m_hObject ? ::GetObjectType(m_hObject) : 0; }

protected:
    // Takes a newly created handle; when one is already held the new one is deleted (0).
    BOOL Adopt(HGDIOBJ created);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    HPEN GetHandle() const { return static_cast<HPEN>(m_hObject); }
    operator HPEN() const { return GetHandle(); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int index, COLORREF color);
    BOOL CreatePatternBrush(HBITMAP bitmap);
    HBRUSH GetHandle() const { return static_cast<HBRUSH>(m_hObject); }
    operator HBRUSH() const { return GetHandle(); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const char* faceName);
    // Height in tenths of a point, converted with the vertical resolution of dc (the screen when
    // dc is null). The sign of the height is ignored: 90 and -90 both give 9 points.
    BOOL CreatePointFont(int pointSize, const char* faceName, HDC dc = nullptr);
    // lfHeight of logFont is taken in tenths of a point as above.
    BOOL CreatePointFontIndirect(const LOGFONTA* logFont, HDC dc = nullptr);
    int GetLogFont(LOGFONTA* logFont) const { return GetObject(sizeof(LOGFONTA), logFont); }
    HFONT GetHandle() const { return static_cast<HFONT>(m_hObject); }
    operator HFONT() const { return GetHandle(); }
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    HBITMAP GetHandle() const { return static_cast<HBITMAP>(m_hObject); }
    operator HBITMAP() const { return GetHandle(); }
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* logPalette);
    BOOL CreateHalftonePalette(HDC dc);
    UINT GetNearestPaletteIndex(COLORREF color) const;
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    HPALETTE GetHandle() const { return static_cast<HPALETTE>(m_hObject); }
    operator HPALETTE() const { return GetHandle(); }
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    // Combines a and b into this region (which must exist); returns the region type or ERROR.
    int CombineRgn(HRGN a, HRGN b, int mode);
    int GetRgnBox(RECT* rect) const;
    HRGN GetHandle() const { return static_cast<HRGN>(m_hObject); }
    operator HRGN() const { return GetHandle(); }
};
