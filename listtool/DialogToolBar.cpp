#include "listtool/DialogToolBar.h"

#include "framework/Dialog.h"
#include "framework/DialogBars.h"

namespace {

constexpr UINT kBarId = 1000;
constexpr int kBarHeight = 24;

} // namespace

BOOL CDialogToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_IDLEUPDATECMDUI) {
        if (IsWindowVisible()) {
            if (CWnd* parent = GetParent())
                OnUpdateCmdUI(parent, static_cast<BOOL>(wParam));
        }
        *result = 0;
        return TRUE;
    }
    if (msg == WM_ERASEBKGND) {
        // The bar paints its own face: the dialogs under it do not erase.
        RECT rc;
        GetClientRect(&rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
        *result = TRUE;
        return TRUE;
    }
    return CToolBar::OnWndMsg(msg, wParam, lParam, result);
}

void CDialogToolBar::EnableButton(UINT id, BOOL enable) {
    SendMessage(TB_ENABLEBUTTON, id, MAKELONG(enable ? TRUE : FALSE, 0));
}

void CDialogToolBar::PressButton(UINT id, BOOL press) {
    SendMessage(TB_PRESSBUTTON, id, MAKELONG(press ? TRUE : FALSE, 0));
}

BOOL CDialogToolBar::IsButtonEnabled(UINT id) const {
    return SendMessage(TB_ISBUTTONENABLED, id) != 0;
}

BOOL CDialogToolBar::IsButtonPressed(UINT id) const {
    return SendMessage(TB_ISBUTTONPRESSED, id) != 0;
}

BOOL CreateListToolBar(CDialogToolBar& bar, CWnd* parent, UINT resourceId) {
    // Clipped by its siblings: in full screen the list control lies over it.
    if (!bar.CreateEx(parent, 0,
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS |
                          CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                      kBarId))
        return FALSE;
    bar.SetHeight(20);
    if (!bar.LoadToolBar(resourceId))
        return FALSE;
    // The bars of the framework's range (none here) go first; the left-over area is the bar's own.
    RepositionBars(parent, 0xE800, 0xE8FF, kBarId);
    RECT rc;
    bar.GetWindowRect(&rc);
    bar.SetWindowPos(nullptr, 0, 0, rc.right - rc.left, kBarHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    bar.ShowWindow(SW_SHOW);
    bar.ModifyStyle(0, TBSTYLE_FLAT);
    return TRUE;
}
