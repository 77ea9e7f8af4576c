#include "integrated/MainFrame.h"

#include "resources/integrated/resource.h"

namespace {

const UINT kIndicators[] = {
    ID_SEPARATOR, // message pane
    ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL,
};

} // namespace

int CMainFrame::OnCreate(LPCREATESTRUCTW cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The caption: this text, then the active document's title.
    SetTitle("Nerix 統合ツール");

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC,
                               IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, sizeof(kIndicators) / sizeof(kIndicators[0])))
        return -1;

    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    // The caption of the toolbar's own window while it floats.
    m_wndToolBar.SetWindowText("ﾈﾘｸｽ ﾒﾆｭｰ");
    SetMessageText(nullptr);
    return 0;
}

BOOL CMainFrame::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_NCLBUTTONDBLCLK) {
        // Anywhere on the frame's border or caption: the toolbar comes back, docked and shown.
        m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_wndToolBar);
        m_wndToolBar.ShowWindow(SW_SHOW);
        RecalcLayout();
        *result = Default();
        return TRUE;
    }
    return CMDIFrameWnd::OnWndMsg(msg, wParam, lParam, result);
}
