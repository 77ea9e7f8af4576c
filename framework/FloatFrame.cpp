#include "framework/FloatFrame.h"

#include <windowsx.h>
#undef SubclassWindow // windowsx.h names a macro after our member

#include "framework/StdIds.h"
#include "framework/TextCodec.h"

CFloatFrame* CFloatFrame::Create(CControlBar* bar, POINT topLeft) {
    CFloatFrame* frame = new CFloatFrame;
    frame->m_pBar = bar;
    const wchar_t* cls = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    HWND owner = bar->GetDockSite() ? bar->GetDockSite()->m_hWnd : nullptr;
    if (!frame->CreateEx(WS_EX_TOOLWINDOW, cls, bar->GetWindowText(), WS_POPUP | WS_CAPTION | WS_SYSMENU, topLeft.x,
                         topLeft.y, 100, 60, owner, nullptr)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CFloatFrame::FitToBar() {
    SIZE size = m_pBar->CalcSize(TRUE);
    RECT rc = {0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&rc, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFloatFrame::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_CLOSE:
        // Closing the small window hides the bar, as the View menu does.
        if (m_pBar && m_pBar->GetDockSite())
            m_pBar->GetDockSite()->ShowControlBar(m_pBar, FALSE);
        *result = 0;
        return TRUE;
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption docks the bar again.
        if (m_pBar && m_pBar->GetDockSite() && wParam == HTCAPTION) {
            m_pBar->GetDockSite()->DockControlBar(m_pBar, 0);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_EXITSIZEMOVE: {
        // Dropped over a side of the frame: dock there.
        *result = Default();
        POINT pt;
        GetCursorPos(&pt);
        DWORD side = m_pBar ? m_pBar->DropSide(pt) : 0;
        if (side)
            m_pBar->GetDockSite()->DockControlBar(m_pBar, side); // destroys this window
        return TRUE;
    }
    case WM_NOTIFY:
    case WM_COMMAND:
        // The bar's buttons and tips belong to the frame it came from.
        if (m_pBar && m_pBar->GetDockSite()) {
            *result = m_pBar->GetDockSite()->SendMessage(msg, wParam, lParam);
            return TRUE;
        }
        return FALSE;
    default:
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}
