// The lock and device context of one drawing operation on a CDibBitmap (internal to the
// library's drawing files).
#pragma once
#include "graphics/BitmapDC.h"
#include "graphics/DibBitmap.h"

// Lock and DC of one operation. The DC is closed before the lock is released, so that no other
// thread can try to select the bitmap while this DC still holds it.
class CDibBitmap::CDrawScope {
public:
    explicit CDrawScope(CDibBitmap& bitmap) : m_bitmap(bitmap) {
        m_bitmap.Lock();
        if (m_bitmap.m_drawDC)
            m_dc.Borrow(m_bitmap.m_drawDC);
        else
            m_dc.OpenOn(&m_bitmap);
    }
    CDrawScope(const CDrawScope&) = delete;
    CDrawScope& operator=(const CDrawScope&) = delete;
    ~CDrawScope() {
        m_dc.Close();
        m_bitmap.Unlock();
    }
    CBitmapDC& DC() { return m_dc; }
    HDC H() const { return m_dc.m_hDC; }

private:
    CDibBitmap& m_bitmap;
    CBitmapDC m_dc;
};
