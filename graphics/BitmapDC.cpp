/*
 * Gives short drawing jobs a device context: either a memory DC compatible with the screen with a
 * DIB section selected into it, or a handle taken from another CDC and handed back later. Every
 * pen, brush, font and bitmap selection passes through Remember, which keeps whatever the DC held
 * before the first selection of that kind, so that Close can put it back.
 */
#include "graphics/BitmapDC.h"

#include "graphics/DibBitmap.h"

CBitmapDC::~CBitmapDC() {
    Close();
}

HGDIOBJ CBitmapDC::Remember(HGDIOBJ object, HGDIOBJ& old, int& selected) {
    if (!m_hDC)
        return nullptr;
    // Putting the remembered object back first makes the SelectObject below return that same
    // original again, so old keeps the DC's first object rather than the previous pick.
    if (selected && old)
        ::SelectObject(m_hDC, old);
    selected = 1;
    // A null handle selects nothing: after the restore above, the original stays in the DC and is
    // forgotten.
    HGDIOBJ previous = object ? ::SelectObject(m_hDC, object) : nullptr;
    if (previous == HGDI_ERROR)
        previous = nullptr;
    old = previous;
    return previous;
}

HFONT CBitmapDC::SelectFont(CFont* font) {
    return SelectFontHandle(font ? font->GetHandle() : nullptr);
}
HPEN CBitmapDC::SelectPen(CPen* pen) {
    return SelectPenHandle(pen ? pen->GetHandle() : nullptr);
}
HBRUSH CBitmapDC::SelectBrush(CBrush* brush) {
    return SelectBrushHandle(brush ? brush->GetHandle() : nullptr);
}
HBITMAP CBitmapDC::SelectBitmap(CBitmap* bitmap) {
    return SelectBitmapHandle(bitmap ? bitmap->GetHandle() : nullptr);
}
int CBitmapDC::SelectClipRegion(CRgn* region) {
    return SelectClipRgn(region);
}

BOOL CBitmapDC::OpenOn(CDibBitmap* bitmap) {
    Close();
    HDC screen = ::GetDC(nullptr);
    HDC memory = screen ? ::CreateCompatibleDC(screen) : nullptr;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    if (!memory)
        return FALSE;
    Attach(memory);
    m_ownsDC = 1;
    // The state is saved before the bitmap goes in, so the RestoreDC in Close returns the DC to
    // its freshly created state.
    m_savedState = ::SaveDC(m_hDC);
    SelectBitmapHandle(bitmap ? bitmap->GetBitmapHandle() : nullptr);
    ::SetMapMode(m_hDC, MM_TEXT);
    return TRUE;
}

BOOL CBitmapDC::Borrow(CDC* lender) {
    Close();
    if (!lender)
        return FALSE;
    // The lender has no handle until Close attaches it back; a lender that had no handle still
    // becomes m_lender.
    HDC dc = lender->Detach();
    m_lender = lender;
    m_ownsDC = 0;
    if (!dc)
        return FALSE;
    Attach(dc);
    ::SetMapMode(m_hDC, MM_TEXT);
    return TRUE;
}

void CBitmapDC::Close() {
    if (!m_ownsDC) {
        HDC dc = Detach();
        if (m_lender && dc)
            m_lender->Attach(dc);
    } else if (m_hDC) {
        // The originals go back before the DC is deleted, so none of the objects picked here stays
        // selected in it.
        if (m_bitmapSelected && m_oldBitmap)
            ::SelectObject(m_hDC, m_oldBitmap);
        if (m_penSelected && m_oldPen)
            ::SelectObject(m_hDC, m_oldPen);
        if (m_brushSelected && m_oldBrush)
            ::SelectObject(m_hDC, m_oldBrush);
        if (m_fontSelected && m_oldFont)
            ::SelectObject(m_hDC, m_oldFont);
        ::RestoreDC(m_hDC, m_savedState);
        DeleteDC();
    }
    // Resetting every field lets Close run twice and leaves the object ready to open again.
    m_savedState = 0;
    m_ownsDC = 0;
    m_lender = nullptr;
    m_oldPen = m_oldBrush = m_oldFont = m_oldBitmap = nullptr;
    m_penSelected = m_brushSelected = m_fontSelected = m_bitmapSelected = 0;
}
