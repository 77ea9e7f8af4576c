// The component's two controls.
#pragma once
#include <windows.h>

#include <string>

namespace nxocx {

// A new control of the class (reference count 1), or null for an unknown class.
IDispatch* CreateControl(const CLSID& clsid);

// The viewer's saved connection: list text written as it is (code page 932, CR LF).
bool WriteListFile(const std::wstring& path, const std::wstring& text);

// Face painting: a font of the control's face and text lines.
class CFacePainter {
public:
    CFacePainter(HDC dc, int height, bool bold);
    ~CFacePainter();
    CFacePainter(const CFacePainter&) = delete;
    CFacePainter& operator=(const CFacePainter&) = delete;
    void Text(const std::wstring& text, RECT rc, COLORREF color, UINT format);
    static void Fill(HDC dc, const RECT& rc, COLORREF color);

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old;
};

} // namespace nxocx
