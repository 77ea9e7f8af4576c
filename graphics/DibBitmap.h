// A device-independent bitmap (DIB section) that can be drawn on from several threads under its
// own owner-thread lock, with its header, palette, optional transparency mask and a record of how
// it was obtained, which decides what Release deletes.
#pragma once
#include <windows.h>

#include <atomic>

#include "framework/DeviceContext.h"
#include "framework/GdiObject.h"
#include "framework/String.h"
#include "graphics/BitmapDC.h"
#include "graphics/GlyphRender.h"

constexpr COLORREF kNoColour = CLR_INVALID; // -1: no colour

class CDibBitmap : public CBitmap {
public:
    int m_colorCount = 0;
    int m_height = 0;
    int m_width = 0;
    CRITICAL_SECTION m_lock;
    std::atomic<DWORD> m_ownerThread{0};
    LONG m_lockCount = 0;
    BITMAPINFO* m_info = nullptr;
    void* m_bits = nullptr;
    CPalette m_palette;
    BITMAP m_bm = {};
    CString m_origin;
    HGLOBAL m_resource = nullptr;
    COLORREF m_transparent = kNoColour;
    CBitmap m_mask;
    CBitmapDC* m_drawDC = nullptr;
    size_t m_infoSize = 0;  // bytes of m_info that may be read
    bool m_topDown = false; // rows stored top row first

    CDibBitmap();
    CDibBitmap(HINSTANCE instance, UINT resourceId, COLORREF transparent);
    CDibBitmap(const CDibBitmap&) = delete;
    CDibBitmap& operator=(const CDibBitmap&) = delete;
    ~CDibBitmap() override;

    HBITMAP GetBitmapHandle() const { return static_cast<HBITMAP>(m_hObject); }

    // Recursive for the owning thread; Unlock from another thread does nothing.
    void Lock();
    void Unlock();

    // Mask image helpers (1-bit images): all bits 1; one bit cleared (y counts from the top).
    virtual int SetAllMaskBits();
    virtual void ClearMaskBit(int x, int y);
    // Rebuilds the mask for a colour; -1 removes it.
    virtual void SetTransparentColor(COLORREF colour);
    virtual void MakeMask32(COLORREF colour);
    virtual void MakeMask24(COLORREF colour);
    virtual void MakeMask16(COLORREF colour);
    virtual void MakeMask8(COLORREF colour);
    virtual void MakeMask4(COLORREF colour);
    virtual void SetTransparent(COLORREF colour);
    virtual CBitmap* GetMask();

    // Obtaining a bitmap: each releases first and returns 1, or 0 leaving the object empty.
    // A bitmap handle stays the caller's; a global block holding a packed DIB becomes a bitmap of
    // the object's own.
    virtual int Attach(HANDLE handle, COLORREF transparent = kNoColour);
    virtual int CreateFromPackedDib(const BITMAPINFO* packed, COLORREF transparent = kNoColour);
    virtual int CreateDib(const BITMAPINFO* info, const void* bits, COLORREF transparent = kNoColour);
    virtual int LoadFile(const char* path, COLORREF transparent = kNoColour);
    virtual int LoadFile(const CString& path, COLORREF transparent = kNoColour);
    virtual int LoadResource(HINSTANCE instance, UINT id, COLORREF transparent = kNoColour);
    virtual int LoadResource(HINSTANCE instance, const char* name, COLORREF transparent = kNoColour);
    virtual int LoadResource(HINSTANCE instance, int id, COLORREF transparent = kNoColour);
    virtual int LoadResourceEx(HINSTANCE instance, const char* name, COLORREF transparent = kNoColour);
    virtual int CreateBlank(int bitCount, int width, int height, COLORREF transparent = kNoColour);

    virtual int IsValid() const;
    using CBitmap::GetBitmap;
    virtual CBitmap* GetBitmap();
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetImageSize() const;
    virtual void* GetBits(int* size = nullptr) const;
    virtual BITMAPINFO* GetInfo() const;
    // Address of the byte that holds pixel (x, y), y counting from the top whichever way the rows
    // are stored; null outside the bitmap or without pixel memory.
    virtual BYTE* GetPixelAddress(int x, int y) const;

    // Stretching copy between two DCs, split into screen-sized pieces for large sources.
    virtual void StretchDraw(CDC* target, int dstX, int dstY, int dstW, int dstH, CDC* source, int srcX, int srcY,
                             int srcW, int srcH, DWORD rop);
    // Flags: kStretch, kTile, else a plain copy. Sizes of 0 mean the bitmap's. No lock.
    virtual void Draw(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, DWORD rop,
                      UINT flags);
    // Bitmap file image (std::free it) and file.
    virtual BYTE* ToBmpImage(int* length);
    virtual int SaveBmp(const char* path);
    virtual void DrawTo(CDC* target, int x, int y, int w = 0, int h = 0, int srcX = 0, int srcY = 0,
                        DWORD rop = SRCCOPY);
    virtual void StretchTo(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                           DWORD rop = SRCCOPY);
    virtual void TileTo(CDC* target, int x, int y, int w, int h, int srcX = 0, int srcY = 0, DWORD rop = SRCCOPY);

    virtual int DrawStateCallback(int x, int y, int w, int h, DRAWSTATEPROC callback, LPARAM data, UINT flags,
                                  CBrush* brush);
    virtual int DrawStateCallback(int x, int y, int w, int h, DRAWSTATEPROC callback, LPARAM data, UINT flags,
                                  HBRUSH brush);
    virtual int DrawStateText(int x, int y, int w, int h, const char* text, UINT flags, BOOL prefix, int length,
                              CBrush* brush);
    virtual int DrawStateText(int x, int y, int w, int h, const char* text, UINT flags, BOOL prefix, int length,
                              HBRUSH brush);
    virtual int DrawStateIcon(int x, int y, int w, int h, HICON icon, UINT flags, CBrush* brush);
    virtual int DrawStateIcon(int x, int y, int w, int h, HICON icon, UINT flags, HBRUSH brush);
    virtual int DrawStateBitmapObject(int x, int y, CDibBitmap* bitmap, UINT flags, CBrush* brush);
    virtual int DrawStateBitmap(int x, int y, int w, int h, CBitmap* bitmap, UINT flags, CBrush* brush);
    virtual int DrawStateBitmap(int x, int y, int w, int h, HBITMAP bitmap, UINT flags, HBRUSH brush);
    virtual int DrawStateTo(CDC* target, int x, int y, UINT flags, CBrush* brush);
    virtual void RealizePaletteInto(CDC* dc);
    virtual COLORREF NearestColor(COLORREF colour);
    virtual int DrawDib(bool useSourceSize, CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                        int srcH);
    virtual int DrawDib(CDC* target, int x, int y, int w, int h, int srcX, int srcY);
    virtual int DrawDib(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH);
    virtual int GrabScreen(int x, int y, int w, int h, int screenX, int screenY);
    virtual void BeginDraw();
    virtual void EndDraw();

    virtual COLORREF SetTextColor(COLORREF colour);
    virtual COLORREF GetTextColor();
    virtual COLORREF SetBkColor(COLORREF colour);
    virtual COLORREF GetBkColor();
    virtual int SetBkMode(int mode);
    virtual int GetBkMode();
    virtual int SetMapMode(int mode);
    virtual int GetMapMode();
    virtual int TextOut(int x, int y, const char* text, int count);
    virtual int TextOut(int x, int y, const CString& text);
    virtual void TextOutFont(int x, int y, const char* text, int count, COLORREF colour, int pointSize,
                             const char* face);
    virtual void TextOutFont(int x, int y, const CString& text, COLORREF colour, int pointSize, const CString& face);
    virtual int DrawText(const char* text, int count, RECT* rect, UINT format);
    virtual int DrawText(const CString& text, RECT* rect, UINT format);
    virtual int DrawTextFont(const char* text, int count, RECT* rect, UINT format, COLORREF colour, int pointSize,
                             const char* face);
    virtual int DrawTextFont(const CString& text, RECT* rect, UINT format, COLORREF colour, int pointSize,
                             const CString& face);
    virtual int MeasureTextFont(RECT* rect, const CString& text, int pointSize, const CString& face);
    virtual int GlyphTextOut(const char* text, int x, int y, int w, int h, const char* face, int charHeight, int weight,
                             COLORREF textColour, COLORREF shadowColour);
    virtual int GlyphTextOutBold(const char* text, int x, int y, int w, int h, const char* face, int charHeight,
                                 COLORREF textColour, COLORREF shadowColour);
    virtual int GlyphTextOutBoldCell(const char* text, int x, int y, int w, int h, const char* face, int charHeight,
                                     COLORREF textColour, COLORREF shadowColour);
    virtual COLORREF GetPixel(int x, int y);
    COLORREF GetPixel(POINT p) { return GetPixel(p.x, p.y); }
    virtual COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF SetPixel(POINT p, COLORREF colour) { return SetPixel(p.x, p.y, colour); }
    virtual int SetPixelV(int x, int y, COLORREF colour);
    int SetPixelV(POINT p, COLORREF colour) { return SetPixelV(p.x, p.y, colour); }
    virtual void FillSolidRect(const RECT* rect, COLORREF colour);
    virtual void FillSolidRect(int x, int y, int w, int h, COLORREF colour);
    virtual void DrawResourceInto(UINT resourceId, int x, int y, int w = 0, int h = 0, int srcX = 0, int srcY = 0,
                                  DWORD rop = SRCCOPY);
    virtual void DrawBitmapInto(CDibBitmap* bitmap, int x, int y, int w = 0, int h = 0, int srcX = 0, int srcY = 0,
                                DWORD rop = SRCCOPY);
    virtual void BitBltFrom(CDC* source, int x, int y, int w, int h, int srcX, int srcY, DWORD rop = SRCCOPY);
    virtual void RotateFrom(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY, int degrees,
                            RECT* bounds);
    virtual void ShadeFrom(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY);
    virtual void StretchResourceInto(UINT resourceId, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                                     int srcH, DWORD rop = SRCCOPY);
    virtual void StretchBitmapInto(CDibBitmap* bitmap, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                                   int srcH, DWORD rop = SRCCOPY);
    virtual void FitFrom(CDibBitmap* source, int x, int y, int w, int h, DWORD rop = SRCCOPY);
    virtual void TileResourceInto(UINT resourceId, int x, int y, int w, int h, int srcX = 0, int srcY = 0,
                                  DWORD rop = SRCCOPY);
    virtual void TileBitmapInto(CDibBitmap* bitmap, int x, int y, int w, int h, int srcX = 0, int srcY = 0,
                                DWORD rop = SRCCOPY);
    virtual int DrawIcon(int x, int y, HICON icon);
    int DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
    virtual int DrawIconEx(int x, int y, HICON icon, int w, int h, UINT step, HBRUSH brush, UINT flags);
    virtual int GetPolyFillMode();
    virtual int SetPolyFillMode(int mode);
    virtual int Polygon(const POINT* points, int count);
    virtual int Polyline(const POINT* points, int count);
    virtual int PolyPolygon(const POINT* points, const INT* counts, int polygons);
    int Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    virtual int Ellipse(int left, int top, int right, int bottom);
    int Chord(const RECT& r, POINT a, POINT b) { return Chord(r.left, r.top, r.right, r.bottom, a.x, a.y, b.x, b.y); }
    virtual int Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    int Pie(const RECT& r, POINT a, POINT b) { return Pie(r.left, r.top, r.right, r.bottom, a.x, a.y, b.x, b.y); }
    virtual int Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    int Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    virtual int Rectangle(int left, int top, int right, int bottom);
    int RoundRect(const RECT& r, POINT corner) {
        return RoundRect(r.left, r.top, r.right, r.bottom, corner.x, corner.y);
    }
    virtual int RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    virtual int SelectClipRegion(CRgn* region);
    virtual HBITMAP SelectBitmap(CBitmap* bitmap);
    virtual HFONT SelectFont(CFont* font);
    virtual HBRUSH SelectBrush(CBrush* brush);
    virtual HPEN SelectPen(CPen* pen);
    POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    virtual POINT MoveTo(int x, int y);
    int LineTo(POINT p) { return LineTo(p.x, p.y); }
    virtual int LineTo(int x, int y);

    // Region of the pixels that are not the colour (-1: m_transparent); the caller owns it.
    virtual HRGN MakeRegion(COLORREF colour = kNoColour);
    virtual int Release();
    // Takes the bitmap handle out without deleting it (the caller owns it), then releases.
    virtual HBITMAP Detach();

    static constexpr UINT kStretch = 0x8000;
    static constexpr UINT kTile = 0x4000;

private:
    class CDrawScope;
    // A width or height of 0 stands for the bitmap's own; either pointer of a pair may be null.
    void DefaultToOwnSize(int* w, int* h, int* srcW = nullptr, int* srcH = nullptr) const;
    void BuildPalette();
    void FillFromHandle();
    int BitCount() const { return m_info ? m_info->bmiHeader.biBitCount : 0; }
    int Stride() const;
    // The pixel memory holds the top row first (a DIB section made with a negative height).
    bool IsTopDown() const { return m_topDown; }
    bool ProbeTopDown() const;
    // Stored row of image row y (counted from the top).
    int StoredRow(int y) const;
    template <class Pixel> void MakeMaskDirect(COLORREF colour, int bytes);
    void MakeMaskIndexed(COLORREF colour, int bits);
    int BuildMaskFrom(CDibBitmap& mask);
    BYTE* MaskBitsFor(CDibBitmap& fresh);
    void TakeMask(CDibBitmap& fresh);
    // The effects straight in pixel memory; 0 (nothing done) when either bitmap does not allow it.
    bool RotateDirect(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY, int degrees, RECT* bounds);
    bool ShadeDirect(CDibBitmap* source, int x, int y, int w, int h, int srcX, int srcY);
    int GlyphText(const char* text, int x, int y, int w, int h, const char* face, int charHeight, int weight,
                  glyph::Variant variant, COLORREF textColour, COLORREF shadowColour);
    void LockedDraw(CDC* target, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, DWORD rop,
                    UINT flags);
};
