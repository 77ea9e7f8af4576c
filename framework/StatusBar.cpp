/*
 * Wraps the common-control status bar. SetIndicators measures each indicator's text with the bar's
 * font, so Create must run first. ApplyParts turns the widths into part edges so the first pane
 * stretches, and a resize redoes the edges. On each command-UI update, every indicator goes
 * through a CStatusCmdUI whose Enable shows the pane's stored text or blanks it.
 */
#include "framework/StatusBar.h"

#include <algorithm>

#include "framework/DeviceContext.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"

namespace {

// An indicator pane shows its text while enabled and nothing while disabled.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusCmdUI(CStatusBar* bar, const CString& text) : m_pBar(bar), m_text(text) {}
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        CString shown = on ? m_text : CString();
        // Writing only when the text differs avoids resetting the pane on every update.
        if (m_pBar->GetPaneText(static_cast<int>(m_nIndex)) != shown)
            m_pBar->SetPaneText(static_cast<int>(m_nIndex), shown);
    }
    void SetCheck(int check) override { CCmdUI::SetCheck(check); }
    void SetText(const char* text) override { m_pBar->SetPaneText(static_cast<int>(m_nIndex), text); }

private:
    CStatusBar* m_pBar;
    CString m_text;
};

} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    // The low word holds the bar's own CBRS style flags; only the high word goes to the window.
    m_dwStyle = style & 0xFFFF;
    m_dwDockSide = CBRS_ALIGN_BOTTOM;
    // CCS_NOPARENTALIGN and CCS_NORESIZE keep the control from placing and sizing itself, leaving
    // that to the frame the bar is added to.
    DWORD windowStyle = (style & 0xFFFF0000) | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | SBARS_SIZEGRIP;
    HWND hwnd = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, windowStyle, 0, 0, 0, 0, parent->m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!hwnd || !SubclassWindow(hwnd))
        return FALSE;
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite)
        m_pDockSite->AddBar(this);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    m_panes.clear();
    CClientDC dc(m_hWnd);
    CAutoSelect font(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    for (int i = 0; i < count; ++i) {
        Pane pane = {ids[i], CString(), 0};
        if (ids[i] != ID_SEPARATOR) {
            pane.text = LoadResString(ids[i]);
            std::wstring w = Widen(pane.text);
            SIZE size = {0, 0};
            GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
            pane.width = size.cx + 12;
        }
        m_panes.push_back(pane);
    }
    ApplyParts();
    return TRUE;
}

void CStatusBar::ApplyParts() {
    if (!m_hWnd || m_panes.empty())
        return;
    RECT rc;
    GetClientRect(&rc);
    int grip = GetSystemMetrics(SM_CXVSCROLL);
    int fixed = 0;
    for (const Pane& p : m_panes)
        fixed += p.width;
    std::vector<int> edges;
    // SB_SETPARTS takes the right edge of each part, with -1 for the last part to reach the
    // border. With a client width of 500, a grip of 17 and widths 0, 50, 40, x starts at 393,
    // giving edges 393, 443, -1.
    int x = std::max(0, static_cast<int>(rc.right) - grip - fixed);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (i > 0)
            x += m_panes[i].width;
        edges.push_back(i + 1 == m_panes.size() ? -1 : x);
    }
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::SetPaneText(int index, const char* text) {
    std::wstring w = Widen(text);
    SendMessage(SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.c_str()));
}

CString CStatusBar::GetPaneText(int index) const {
    // The low word is the length in characters; one more slot holds the terminator.
    int n = LOWORD(SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(index)));
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    SendMessage(SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&w[0]));
    return Narrow(w.c_str());
}

SIZE CStatusBar::CalcSize(BOOL) {
    CClientDC dc(m_hWnd);
    CAutoSelect font(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    // The height is the font's line height plus 8 pixels.
    return SIZE{32767, tm.tmHeight + 8};
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!m_hWnd || !target)
        return;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == ID_SEPARATOR)
            continue;
        // Each indicator gets its own command-UI object carrying its stored text, so an Enable
        // from its handler can restore or blank that text.
        CStatusCmdUI ui(this, m_panes[i].text);
        ui.m_nID = m_panes[i].id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

BOOL CStatusBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_SIZE) {
        *result = Default();
        ApplyParts();
        return TRUE;
    }
    return CControlBar::OnWndMsg(msg, wParam, lParam, result);
}
