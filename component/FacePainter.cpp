/*
 * Wraps the drawing of a control's face: the constructor selects a new font into the device
 * context and the destructor restores the old font and deletes the new one, so a painter must end
 * before the DC is released.
 */
#include "component/FacePainter.h"

namespace nxocx {

CFacePainter::CFacePainter(HDC dc, int height, bool bold) : m_dc(dc) {
    // A negative height asks for that character height in pixels rather than cell height.
    m_font = CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         L"MS UI Gothic");
    m_old = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
}

CFacePainter::~CFacePainter() {
    if (m_old)
        SelectObject(m_dc, m_old);
    if (m_font)
        DeleteObject(m_font);
}

void CFacePainter::Text(const std::wstring& text, RECT rc, COLORREF color, UINT format) {
    SetTextColor(m_dc, color);
    DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &rc, format | DT_NOPREFIX);
}

void CFacePainter::Fill(HDC dc, const RECT& rc, COLORREF color) {
    COLORREF old = SetBkColor(dc, color);
    // An opaque ExtTextOutW with no text fills the rectangle with the background colour.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

} // namespace nxocx
