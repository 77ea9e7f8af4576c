// Fonts from a description: a face name, a size in tenths of a point and a free style text in
// which English or Japanese style words switch on bold, italic, underline and strike-out.
#pragma once
#include <windows.h>

#include <memory>

#include "framework/GdiObject.h"
#include "framework/String.h"

// The logical font of a description (face truncated to 31 bytes, height = -size).
LOGFONTA FontDescriptionToLogFont(const char* face, int size, const CString& style);

// Character height in screen pixels (negative, as a font height) of a size in tenths of a
// point of either sign, rounded to the nearest pixel as MulDiv rounds.
int PointSizeToFontHeight(int tenths);
// Creates the font of a logical font whose height is given in tenths of a point.
BOOL CreateRoundedPointFont(CFont& font, const LOGFONTA& tenthsFont);

// A new point font, owned by the caller; null when the platform cannot create it.
CFont* CreateFontFromDescription(const char* face, int size, const CString& style);

// A static text control that owns the font it shows.
class CStaticLabel {
public:
    CStaticLabel() = default;
    CStaticLabel(const CStaticLabel&) = delete;
    CStaticLabel& operator=(const CStaticLabel&) = delete;
    // Destroys a window it created; an attached window stays the caller's.
    ~CStaticLabel();

    // Creates a child "STATIC" window of the parent.
    BOOL Create(HWND parent, const char* text, DWORD style, const RECT& rect, UINT id);
    BOOL Attach(HWND window);
    HWND Detach();
    HWND GetSafeHwnd() const { return m_hWnd; }
    CFont* GetFont() const { return m_font.get(); }

    // Replaces the label's font (the earlier one is deleted first); 1 when applied.
    int SetFontDescription(const char* face, int size, const CString& style);

private:
    HWND m_hWnd = nullptr;
    bool m_ownsWindow = false;
    std::unique_ptr<CFont> m_font;
};
