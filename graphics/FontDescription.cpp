/*
 * Builds logical and GDI fonts from a description and keeps a static label that shows such a font.
 * The description's size is in tenths of a point: FontDescriptionToLogFont stores it negated as
 * the height. CreateRoundedPointFont then turns that height into screen pixels at the screen's
 * vertical DPI before creating the font. CStaticLabel owns the font it last created, and owns its
 * window only when Create made it.
 */
#include "graphics/FontDescription.h"
#include "framework/TextCodec.h"

#include <cstring>
#include <new>

#include "graphics/FontStyle.h"

LOGFONTA FontDescriptionToLogFont(const char* face, int size, const CString& style) {
    LOGFONTA lf;
    // Zeroed fields leave the weight at 0 unless bold. FontFaceBytes copies at most LF_FACESIZE -
    // 1 bytes, so the face name stays NUL-terminated.
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -size;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        std::memcpy(lf.lfFaceName, face, FontFaceBytes(face, LF_FACESIZE));
    SFontStyle words = ParseFontStyle(style);
    if (words.bold)
        lf.lfWeight = FW_BOLD;
    lf.lfItalic = words.italic ? 1 : 0;
    lf.lfUnderline = words.underline ? 1 : 0;
    lf.lfStrikeOut = words.strikeOut ? 1 : 0;
    return lf;
}

int PointSizeToFontHeight(int tenths) {
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // With no screen DC or no DPI value, 96 is taken.
    if (dpi <= 0)
        dpi = 96;
    // The sign is dropped first, so the -size height from a description works; e.g. 120 tenths at
    // 96 dpi gives MulDiv(120, 96, 720) = 16, returned as -16.
    return -::MulDiv(tenths < 0 ? -tenths : tenths, dpi, 720);
}

BOOL CreateRoundedPointFont(CFont& font, const LOGFONTA& tenthsFont) {
    LOGFONTA lf = tenthsFont;
    lf.lfHeight = PointSizeToFontHeight(tenthsFont.lfHeight);
    return font.CreateFontIndirect(&lf);
}

CFont* CreateFontFromDescription(const char* face, int size, const CString& style) {
    LOGFONTA lf = FontDescriptionToLogFont(face, size, style);
    CFont* font = new (std::nothrow) CFont;
    if (!font)
        return nullptr;
    // On failure the unfinished CFont is deleted, so the caller gets either a created font or
    // null.
    if (!CreateRoundedPointFont(*font, lf)) {
        delete font;
        return nullptr;
    }
    return font;
}

CStaticLabel::~CStaticLabel() {
    if (m_ownsWindow && m_hWnd)
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

BOOL CStaticLabel::Create(HWND parent, const char* text, DWORD style, const RECT& rect, UINT id) {
    // A label holds one window at a time; Attach refuses a second one likewise.
    if (m_hWnd)
        return FALSE;
    m_hWnd =
        ::CreateWindowExW(0, L"STATIC", Widen(text).c_str(), style | WS_CHILD, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleA(nullptr), nullptr);
    // The window is owned, and destroyed by the destructor, only when creation succeeded.
    m_ownsWindow = m_hWnd != nullptr;
    return m_hWnd != nullptr;
}

BOOL CStaticLabel::Attach(HWND window) {
    if (m_hWnd || !window)
        return FALSE;
    m_hWnd = window;
    m_ownsWindow = false;
    return TRUE;
}

HWND CStaticLabel::Detach() {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    m_ownsWindow = false;
    return window;
}

int CStaticLabel::SetFontDescription(const char* face, int size, const CString& style) {
    // The control is told to drop the old font, without redrawing, before that font is deleted
    // below, so it never holds a deleted handle.
    if (m_hWnd && m_font)
        ::SendMessageA(m_hWnd, WM_SETFONT, 0, FALSE);
    // The old font is deleted before the new one is made, so a failed creation leaves the label
    // with no font and returns 0.
    m_font.reset();
    m_font.reset(CreateFontFromDescription(face, size, style));
    if (!m_font)
        return 0;
    if (m_hWnd) {
        ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetHandle()), TRUE);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return 1;
}
