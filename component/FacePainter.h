// Face painting of the controls: a font of the control's face and text lines.
#pragma once
#include <windows.h>

#include <string>

namespace nxocx {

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
