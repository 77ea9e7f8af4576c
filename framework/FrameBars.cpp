// A frame's control bars: docking, floating, showing; prompts in the message pane; key
// indicators.
#include "framework/Frame.h"

#include "framework/ControlBar.h"
#include "framework/FloatFrame.h"
#include "framework/StatusBar.h"
#include "framework/Document.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/ToolTipText.h"
#include "framework/View.h"
#include "framework/WinApp.h"

// Scans m_bars in order and returns the first entry that is a CControlBar, has a live window and
// has control ID id. Entries of other bar types are skipped. Returns null when nothing matches.
CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    for (CFrameBar* b : m_bars)
        if (CControlBar* bar = dynamic_cast<CControlBar*>(b))
            if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id)
                return bar;
    return nullptr;
}

// A child frame such as an MDI child has no message bar of its own, so it uses the status bar of
// its parent frame. Only one level is climbed. Returns null when that frame has no bar with
// IDW_STATUS_BAR, or when that bar is not a CStatusBar.
CStatusBar* CFrameWnd::GetMessageBar() const {
    const CFrameWnd* top = this;
    if (GetStyle() & WS_CHILD)
        if (CFrameWnd* parent = GetParentFrame())
            top = parent;
    return dynamic_cast<CStatusBar*>(top->GetControlBar(IDW_STATUS_BAR));
}

void CFrameWnd::DockControlBar(CControlBar* bar, DWORD side) {
    if (!bar || !bar->m_hWnd)
        return;
    // With side 0, the first side in the order top, bottom, left, right that both the bar's and
    // the frame's dock styles allow is chosen. For example, a bar allowing left|right in a frame
    // allowing bottom|right docks right. If no side is shared, the bar docks at the top.
    if (!side) {
        const DWORD order[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
        for (DWORD s : order)
            if ((bar->m_dwDockStyle & s) && (m_dwDockStyle & s)) {
                side = s;
                break;
            }
        if (!side)
            side = CBRS_ALIGN_TOP;
    }
    bar->m_pDockSite = this;
    AddBar(bar);
    // The pointer is cleared and the bar is reparented to this frame before its float frame is
    // destroyed. Destroying a window destroys its children, so the bar must leave the float frame
    // first.
    if (CFloatFrame* floating = bar->m_pFloatFrame) {
        bar->m_pFloatFrame = nullptr;
        ::SetParent(bar->m_hWnd, m_hWnd);
        floating->DestroyWindow();
    }
    bar->m_dwDockSide = side;
    // The orientation flag is TRUE only for the top and bottom sides; left and right give FALSE.
    bar->SetOrientation(side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT topLeft) {
    if (!bar || !bar->m_hWnd)
        return;
    bar->m_pDockSite = this;
    AddBar(bar);
    // Only the first float creates a float frame. A bar that is already floating just has its
    // frame moved to topLeft, keeping its size.
    if (!bar->m_pFloatFrame) {
        CFloatFrame* floating = CFloatFrame::Create(bar, topLeft);
        // If the float frame cannot be made, the bar keeps its docked side and parent.
        if (!floating)
            return;
        bar->m_pFloatFrame = floating;
        bar->SetOrientation(TRUE);
        ::SetParent(bar->m_hWnd, floating->m_hWnd);
        // The gripper goes while floating: let the bar recompute its frame.
        bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        // This must come after SWP_FRAMECHANGED, so the float frame is sized to the bar's
        // gripperless frame.
        floating->FitToBar();
    } else {
        bar->m_pFloatFrame->SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // A dock side of 0 marks the bar as floating. The float frame is shown without activation, and
    // only if the bar itself is visible.
    bar->m_dwDockSide = 0;
    if (bar->GetStyle() & WS_VISIBLE)
        bar->m_pFloatFrame->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show) {
    if (!bar || !bar->m_hWnd)
        return;
    // The float frame is hidden or shown along with the bar, so a hidden floating bar leaves no
    // empty float window behind.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (CFloatFrame* floating = bar->GetFloatFrame())
        floating->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

// The prompt is the resource string up to its first newline. For example, "Open a file\nOpen"
// gives "Open a file". A string with no newline is returned whole.
CString CFrameWnd::CommandPrompt(UINT id) {
    CString text = LoadResString(id);
    int nl = text.Find('\n');
    return nl < 0 ? text : text.Left(nl);
}

void CFrameWnd::SetMessageText(const char* text) {
    CStatusBar* bar = GetMessageBar();
    if (!bar)
        return;
    // A null text restores the idle message. An empty string blanks the pane instead. The pane is
    // written only when its text would change.
    CString shown = text ? CString(text) : LoadResString(IDS_IDLEMESSAGE);
    if (bar->GetPaneText(0) != shown)
        bar->SetPaneText(0, shown);
}

void CFrameWnd::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
    // Flags 0xFFFF with no menu is how a menu selection reports that the menu closed.
    // m_nIDTracking is what OnHelp reads for F1 on a menu item, so every path resets or sets it.
    if (flags == 0xFFFF && !menu) {
        m_nIDTracking = 0;
        SetMessageText(nullptr); // the menu closed
        return;
    }
    if (flags & (MF_POPUP | MF_SEPARATOR)) {
        m_nIDTracking = 0;
        SetMessageText("");
        return;
    }
    m_nIDTracking = id;
    UINT stringId = id;
    // System commands are spaced 16 apart from SC_SIZE, so (id - SC_SIZE) >> 4 indexes consecutive
    // strings from IDS_SCSIZE. For example, SC_SIZE + 0x10 gives IDS_SCSIZE + 1. IDs below SC_SIZE
    // get no prompt. All window-list entries share IDS_MDICHILD.
    if (flags & MF_SYSMENU)
        stringId = (id >= SC_SIZE) ? IDS_SCSIZE + ((id - SC_SIZE) >> 4) : 0;
    else if (id >= IDW_FIRST_MDICHILD)
        stringId = IDS_MDICHILD;
    // A string ID of 0 shows an empty pane, not the idle message.
    SetMessageText(stringId ? CommandPrompt(stringId) : CString());
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
    // The wide and narrow tooltip requests are answered the same way. A command string without a
    // newline gives an empty tip.
    case TTN_GETDISPINFOW:
    case TTN_GETDISPINFOA: {
        // The tip is the part of the command's string after "\n".
        CString text = LoadResString(static_cast<UINT>(hdr->idFrom));
        int nl = text.Find('\n');
        AnswerToolTipText(hdr, nl < 0 ? "" : text.Mid(nl + 1).GetString());
        *result = 0;
        return TRUE;
    }
    case TBN_HOTITEMCHANGE: {
        // Fly-by: the button under the mouse tells its prompt.
        CControlBar* bar = dynamic_cast<CControlBar*>(FromHandlePermanent(hdr->hwndFrom));
        // Notifications from bars without CBRS_FLYBY, or from windows that are not control bars,
        // are left unhandled and are not passed to CWnd.
        if (!bar || !(bar->GetBarStyle() & CBRS_FLYBY))
            return FALSE;
        NMTBHOTITEM* hot = reinterpret_cast<NMTBHOTITEM*>(lParam);
        // Leaving the toolbar, or hot item 0, brings back the idle message.
        if ((hot->dwFlags & HICF_LEAVING) || hot->idNew == 0)
            SetMessageText(nullptr);
        else
            SetMessageText(CommandPrompt(static_cast<UINT>(hot->idNew)));
        *result = 0;
        return TRUE;
    }
    default:
        return CWnd::OnNotify(wParam, lParam, result);
    }
}

BOOL CFrameWnd::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    // Bars and help belong to the top-level frame; child frames pass them on.
    if (GetStyle() & WS_CHILD)
        return CWnd::OnCommandTable(id, code, ui);
    // The brace entries give only a UI-update handler for their range. CommandRange entries give
    // the command handler.
    static const CommandEntry<CFrameWnd> table[] = {
        CommandRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck),
        {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, nullptr, nullptr, &CFrameWnd::OnUpdateControlBarMenu},
        {ID_INDICATOR_CAPS, ID_INDICATOR_KANA, nullptr, nullptr, &CFrameWnd::OnUpdateKeyIndicator},
        Command(ID_HELP_FINDER, &CFrameWnd::OnHelpFinder),
        Command(ID_DEFAULT_HELP, &CFrameWnd::OnHelpFinder),
        Command(ID_HELP, &CFrameWnd::OnHelp),
        Command(ID_CONTEXT_HELP, &CFrameWnd::OnContextHelp),
        CommandRange(ID_NEXT_PANE, ID_PREV_PANE, &CFrameWnd::OnPaneCommand),
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    return CWnd::OnCommandTable(id, code, ui);
}

void CFrameWnd::OnPaneCommand(UINT id) {
    CFrameWnd* frame = GetActiveFrame();
    if (!frame || !frame->m_hWnd)
        return;
    std::vector<CView*> panes;
    // The panes are the visible views that are direct children of the active frame, in window
    // order.
    for (HWND h = ::GetWindow(frame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (CView* view = dynamic_cast<CView*>(FromHandlePermanent(h)))
            if (view->IsWindowVisible())
                panes.push_back(view);
    if (panes.empty())
        return;
    // From the pane that has the focus; with none, the first pane is next.
    size_t n = panes.size();
    // When no pane holds the focus, at starts at the last pane, so "next" gives pane 0 and
    // "previous" gives pane n-2. With 3 panes and the focus inside pane 1, next gives 2 and
    // previous gives 0. The modulo wraps both ends.
    size_t at = n - 1;
    HWND focus = ::GetFocus();
    for (size_t i = 0; i < n; ++i)
        if (focus == panes[i]->m_hWnd || ::IsChild(panes[i]->m_hWnd, focus))
            at = i;
    CView* to = panes[id == ID_NEXT_PANE ? (at + 1) % n : (at + n - 1) % n];
    frame->SetActiveView(to);
    // A form gives the focus on to the control that had it last.
    if (::GetFocus() != to->m_hWnd && !::IsChild(to->m_hWnd, ::GetFocus()))
        ::SetFocus(to->m_hWnd);
}

void CFrameWnd::OnBarCheck(UINT id) {
    // ID_VIEW_TOOLBAR maps to the toolbar; any other ID maps to the status bar. The bar's
    // visibility is toggled.
    CControlBar* bar = GetControlBar(id == ID_VIEW_TOOLBAR ? IDW_TOOLBAR : IDW_STATUS_BAR);
    if (bar)
        ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE));
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
    CControlBar* bar = GetControlBar(ui->m_nID == ID_VIEW_TOOLBAR ? IDW_TOOLBAR : IDW_STATUS_BAR);
    // A missing bar gives a disabled, unchecked item.
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar && (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

// The low bit of GetKeyState is the key's toggle state, so an indicator is enabled while its lock
// is on. IDs in the indicator range other than these four are disabled.
void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui) {
    int key = 0;
    switch (ui->m_nID) {
    case ID_INDICATOR_CAPS:
        key = VK_CAPITAL;
        break;
    case ID_INDICATOR_NUM:
        key = VK_NUMLOCK;
        break;
    case ID_INDICATOR_SCRL:
        key = VK_SCROLL;
        break;
    case ID_INDICATOR_KANA:
        key = VK_KANA;
        break;
    default:
        ui->Enable(FALSE);
        return;
    }
    ui->Enable((GetKeyState(key) & 1) != 0);
}
