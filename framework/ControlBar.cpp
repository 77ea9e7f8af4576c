#include "framework/ControlBar.h"

#include "framework/FloatFrame.h"
#include "framework/StdIds.h"

namespace {

constexpr int kDockReach = 24; // a drop this close to a side of the frame docks there

} // namespace

CControlBar::~CControlBar() {
    if (m_pDockSite)
        m_pDockSite->RemoveBar(this);
}

BOOL CControlBar::IsBarVisible() const {
    return m_hWnd && !m_pFloatFrame && (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

void CControlBar::LayoutInFrame(RECT& rc, HDWP& dwp) {
    BOOL horizontal = m_dwDockSide == CBRS_ALIGN_TOP || m_dwDockSide == CBRS_ALIGN_BOTTOM;
    SIZE size = CalcSize(horizontal);
    RECT bar = rc;
    switch (m_dwDockSide) {
    case CBRS_ALIGN_BOTTOM:
        bar.top = std::max(rc.top, rc.bottom - size.cy);
        rc.bottom = bar.top;
        break;
    case CBRS_ALIGN_LEFT:
        bar.right = std::min(rc.right, rc.left + size.cx);
        rc.left = bar.right;
        break;
    case CBRS_ALIGN_RIGHT:
        bar.left = std::max(rc.left, rc.right - size.cx);
        rc.right = bar.left;
        break;
    default:
        bar.bottom = std::min(rc.bottom, rc.top + size.cy);
        rc.top = bar.bottom;
        break;
    }
    dwp = DeferWindowPos(dwp, m_hWnd, nullptr, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
}

void CControlBar::PostNcDestroy() {
    if (m_pDockSite)
        m_pDockSite->RemoveBar(this);
    m_pDockSite = nullptr;
    CWnd::PostNcDestroy();
}

DWORD CControlBar::DropSide(POINT pt) const {
    if (!m_pDockSite || !m_dwDockStyle)
        return 0;
    RECT client;
    ::GetClientRect(m_pDockSite->m_hWnd, &client);
    MapWindowPoints(m_pDockSite->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!PtInRect(&client, pt))
        return 0;
    struct Side {
        DWORD side;
        LONG distance;
    } sides[] = {
        {CBRS_ALIGN_TOP, pt.y - client.top},
        {CBRS_ALIGN_BOTTOM, client.bottom - pt.y},
        {CBRS_ALIGN_LEFT, pt.x - client.left},
        {CBRS_ALIGN_RIGHT, client.right - pt.x},
    };
    for (const Side& s : sides)
        if ((m_dwDockStyle & s.side) && (m_pDockSite->m_dwDockStyle & s.side) && s.distance < kDockReach + 24)
            return s.side;
    return 0;
}
