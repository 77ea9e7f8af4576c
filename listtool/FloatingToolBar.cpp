/*
 * A toolbar window that slides down from above the screen and back up, driven by two timers. A
 * show, or a non-client mouse move while hidden, starts the slide-in timer, which moves the window
 * kSlideStep per tick until shown. The check timer then counts consecutive ticks with the cursor
 * outside and starts the slide-out. Button commands and notifications go to the parent dialog.
 * SyncButtons copies the enabled, pressed and hidden states from the main toolbar by command ID.
 */
#include "listtool/FloatingToolBar.h"

#include "resources/listtool/resource.h"

// Must run before the window exists: OnInitDialog reads the stored resource to build the bar.
BOOL CFloatingToolBar::Create(CDialogToolBar* mainToolBar, WORD toolBarResource, CWnd* parent) {
    m_pMainToolBar = mainToolBar;
    m_nToolBarResource = toolBarResource;
    return CDialog::Create(IDD_FLOATING_TOOLBAR, parent);
}

BOOL CFloatingToolBar::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Floating Tool Bar");
    // The state starts hidden and off-screen before the bar is built.
    m_nSlideState = kHidden;
    m_nTop = kTopHidden;
    CreateListToolBar(m_wndToolBar, this, m_nToolBarResource);
    return TRUE;
}

LRESULT CFloatingToolBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The buttons run the main dialog's commands and get their tooltip texts from it.
    if ((msg == WM_NOTIFY || msg == WM_COMMAND) && GetParentHwnd()) {
        // Sent synchronously; the parent's answer becomes this window's answer, which carries
        // tooltip texts back.
        LRESULT result = ::SendMessageW(GetParentHwnd(), msg, wParam, lParam);
        // Whatever the command did with the windows, the bar stays above the full-screen list.
        if (msg == WM_COMMAND && m_hWnd)
            KeepAboveParent();
        return result;
    }
    // A click on the bar leaves the activation with the dialog.
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CFloatingToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_SHOWWINDOW:
        *result = Default();
        OnShowWindow(static_cast<BOOL>(wParam));
        return TRUE;
    case WM_NCMOUSEMOVE:
        OnNcMouseMove();
        *result = Default();
        return TRUE;
    // Both timers arrive here, told apart by their IDs.
    case WM_TIMER:
        if (wParam == kSlideTimer)
            OnSlideTimer();
        else if (wParam == kCheckTimer)
            OnCheckTimer();
        *result = Default();
        return TRUE;
    default:
        return CDialog::OnWndMsg(msg, wParam, lParam, result);
    }
}

void CFloatingToolBar::BringParentToFront() {
    // Only when it is not in front already: some systems raise a window that is brought to the
    // foreground again above its own topmost popups (this bar) without changing the Z order.
    HWND parent = GetParentHwnd();
    if (parent && ::GetForegroundWindow() != parent)
        ::SetForegroundWindow(parent);
    KeepAboveParent();
}

void CFloatingToolBar::KeepAboveParent() {
    HWND parent = GetParentHwnd();
    if (!parent || !IsWindowVisible())
        return;
    // Already above it: nothing to do.
    for (HWND h = ::GetWindow(parent, GW_HWNDPREV); h; h = ::GetWindow(h, GW_HWNDPREV))
        if (h == m_hWnd)
            return;
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CFloatingToolBar::StartSlide(int firstState) {
    m_nSlideState = firstState;
    SetTimer(kSlideTimer, kSlideElapse);
}

void CFloatingToolBar::OnShowWindow(BOOL show) {
    if (!m_hWnd)
        return;
    if (show) {
        EnableWindow(TRUE);
        // 8 pixels wider than the primary screen.
        int width = GetSystemMetrics(SM_CXSCREEN) + 8;
        SetWindowPos(nullptr, kBarLeft, m_nTop, width, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_wndToolBar.m_hWnd)
            m_wndToolBar.SetWindowPos(nullptr, 0, -1, width, 24, SWP_NOZORDER | SWP_NOACTIVATE);
        SyncButtons();
        // The position above used the previous top; the slide-in then starts from kTopHidden.
        m_nTop = kTopHidden;
        StartSlide(kSlideInFirst);
    } else {
        KillTimer(kSlideTimer);
        KillTimer(kCheckTimer);
        EnableWindow(FALSE);
    }
    BringParentToFront();
}

void CFloatingToolBar::OnNcMouseMove() {
    // Only a hidden bar reacts; moves during a slide or while shown are ignored.
    if (m_nSlideState != kHidden)
        return;
    SyncButtons();
    StartSlide(kSlideInFirst);
}

void CFloatingToolBar::OnSlideTimer() {
    // Slide-in moves once for each state from kSlideInFirst through kSlideInLast, the last move
    // also switching to shown and starting the check timer; slide-out mirrors it upward.
    if (m_nSlideState >= kSlideInFirst && m_nSlideState < kSlideInLast) {
        ++m_nSlideState;
        m_nTop += kSlideStep;
    } else if (m_nSlideState == kSlideInLast) {
        m_nSlideState = kShown;
        m_nOutsideCount = 0;
        KillTimer(kSlideTimer);
        SetTimer(kCheckTimer, kCheckElapse);
        m_nTop += kSlideStep;
    } else if (m_nSlideState >= kSlideOutFirst && m_nSlideState < kSlideOutLast) {
        ++m_nSlideState;
        m_nTop -= kSlideStep;
    } else if (m_nSlideState == kSlideOutLast) {
        m_nSlideState = kHidden;
        KillTimer(kSlideTimer);
        BringParentToFront();
        m_nTop -= kSlideStep;
    } else {
        return;
    }
    // SWP_NOSIZE keeps the width set when shown; only the top changes.
    SetWindowPos(nullptr, kBarLeft, m_nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    BringParentToFront();
}

void CFloatingToolBar::OnCheckTimer() {
    BringParentToFront();
    SyncButtons();
    POINT cursor;
    RECT bar;
    GetCursorPos(&cursor);
    GetWindowRect(&bar);
    if (PtInRect(&bar, cursor)) {
        m_nOutsideCount = 0;
        return;
    }
    // The count resets whenever the cursor is over the bar, so it takes kMissesBeforeSlideOut
    // consecutive checks outside, about that many times kCheckElapse; the timer stops at that
    // count, so it never goes past it.
    if (++m_nOutsideCount == kMissesBeforeSlideOut) {
        KillTimer(kCheckTimer);
        StartSlide(kSlideOutFirst);
    }
}

void CFloatingToolBar::SyncButtons() {
    if (!m_pMainToolBar || !m_pMainToolBar->m_hWnd || !m_wndToolBar.m_hWnd)
        return;
    // Buttons are matched by command ID, not position, so the two bars may differ in layout.
    int count = m_wndToolBar.GetCount();
    for (int i = 0; i < count; ++i) {
        UINT id = m_wndToolBar.GetItemID(i);
        LRESULT enabled = m_pMainToolBar->SendMessage(TB_ISBUTTONENABLED, id);
        LRESULT pressed = m_pMainToolBar->SendMessage(TB_ISBUTTONPRESSED, id);
        LRESULT hidden = m_pMainToolBar->SendMessage(TB_ISBUTTONHIDDEN, id);
        // The low word of each query result is used as the flag to set.
        m_wndToolBar.SendMessage(TB_ENABLEBUTTON, id, MAKELONG(LOWORD(enabled), 0));
        m_wndToolBar.SendMessage(TB_PRESSBUTTON, id, MAKELONG(LOWORD(pressed), 0));
        m_wndToolBar.SendMessage(TB_HIDEBUTTON, id, MAKELONG(LOWORD(hidden), 0));
    }
}
