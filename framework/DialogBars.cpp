/*
 * Lays control bars out in a parent that is not a frame and swaps in the wait cursor for a scope.
 * RepositionBars shrinks a rectangle from the client area bar by bar, then hands whatever remains
 * to one child.
 */
#include "framework/DialogBars.h"

#include <algorithm>

#include "framework/ControlBar.h"

void RepositionBars(CWnd* parent, UINT firstId, UINT lastId, UINT leftOverId) {
    if (!parent || !parent->m_hWnd)
        return;
    RECT rc;
    ::GetClientRect(parent->m_hWnd, &rc);
    for (HWND child = ::GetWindow(parent->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        if (id < firstId || id > lastId || !(::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        // Only children backed by a permanent CControlBar object take part; other windows in the
        // identifier range are passed over.
        CControlBar* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child));
        if (!bar)
            continue;
        SIZE size = bar->CalcSize(TRUE);
        BOOL bottom = (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) != 0;
        // The height is clamped to the space left, so a bar never reaches past the opposite edge.
        // Example: a 300-high client with a 30-high top bar and a 20-high bottom bar leaves
        // 30..280 for the leftover child.
        int height = std::min(static_cast<int>(size.cy), static_cast<int>(rc.bottom - rc.top));
        int top = bottom ? rc.bottom - height : rc.top;
        ::SetWindowPos(child, nullptr, rc.left, top, rc.right - rc.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (bottom)
            rc.bottom -= height;
        else
            rc.top += height;
    }
    if (HWND leftOver = ::GetDlgItem(parent->m_hWnd, static_cast<int>(leftOverId)))
        ::SetWindowPos(leftOver, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

CWaitCursor::CWaitCursor() : m_hPrevious(::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)))) {}

CWaitCursor::~CWaitCursor() {
    ::SetCursor(m_hPrevious);
}
