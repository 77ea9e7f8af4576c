// A short-lived device context opened on a bitmap object (a memory DC of its own) or borrowed
// from another CDC for the length of one operation. It remembers what it selects and, when it
// closes, puts back what was in the DC before the first selection of each kind.
#pragma once
#include <windows.h>

#include "framework/DeviceContext.h"

class CDibBitmap;

class CBitmapDC : public CDC {
public:
    int m_savedState = 0;
    int m_ownsDC = 0;
    CDC* m_lender = nullptr;
    HGDIOBJ m_oldPen = nullptr;
    HGDIOBJ m_oldBrush = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    int m_penSelected = 0;
    int m_brushSelected = 0;
    int m_fontSelected = 0;
    int m_bitmapSelected = 0;

    CBitmapDC() = default;
    // Closes: hands a borrowed handle back, or restores and deletes the owned DC.
    ~CBitmapDC() override;

    HFONT SelectFont(CFont* font) override;
    virtual int SelectClipRegion(CRgn* region);
    virtual HBITMAP SelectBitmap(CBitmap* bitmap);
    virtual HBRUSH SelectBrush(CBrush* brush);
    virtual HPEN SelectPen(CPen* pen);

    // The same selections by handle (a null bitmap selects nothing).
    HFONT SelectFontHandle(HFONT font) { return static_cast<HFONT>(Remember(font, m_oldFont, m_fontSelected)); }
    HPEN SelectPenHandle(HPEN pen) { return static_cast<HPEN>(Remember(pen, m_oldPen, m_penSelected)); }
    HBRUSH SelectBrushHandle(HBRUSH brush) { return static_cast<HBRUSH>(Remember(brush, m_oldBrush, m_brushSelected)); }
    HBITMAP SelectBitmapHandle(HBITMAP bitmap) {
        return static_cast<HBITMAP>(Remember(bitmap, m_oldBitmap, m_bitmapSelected));
    }

    // A memory DC compatible with the screen with the bitmap (or nothing) selected; MM_TEXT.
    BOOL OpenOn(CDibBitmap* bitmap);
    // Takes over the lender's DC handle until close; MM_TEXT.
    BOOL Borrow(CDC* lender);
    void Close();

private:
    HGDIOBJ Remember(HGDIOBJ object, HGDIOBJ& old, int& selected);
};
