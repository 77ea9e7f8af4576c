#include "framework/ControlBar.h"

#include <windowsx.h>
#undef SubclassWindow // windowsx.h names a macro after our member

#include <algorithm>
#include <cstdlib>

#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"

namespace {

constexpr int kGripper = 8;    // room for the gripper before the first button
constexpr int kBorder = 2;     // space around the buttons
constexpr int kDockReach = 24; // a drop this close to a side of the frame docks there
constexpr WORD kToolbarResource = 241;

// Enables and presses toolbar buttons instead of menu items.
class CToolCmdUI : public CCmdUI {
public:
    explicit CToolCmdUI(HWND toolbar) : m_hToolBar(toolbar) {}
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        SendMessageW(m_hToolBar, TB_ENABLEBUTTON, m_nID, MAKELONG(on ? TRUE : FALSE, 0));
    }
    void SetCheck(int check) override {
        CCmdUI::SetCheck(check);
        SendMessageW(m_hToolBar, TB_CHECKBUTTON, m_nID, MAKELONG(check ? TRUE : FALSE, 0));
    }
    void SetText(const char*) override {}

private:
    HWND m_hToolBar;
};

// An indicator pane shows its text while enabled and nothing while disabled.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusCmdUI(CStatusBar* bar, const CString& text) : m_pBar(bar), m_text(text) {}
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        CString shown = on ? m_text : CString();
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

// --- CControlBar -----------------------------------------------------------------------------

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

// --- CToolBar --------------------------------------------------------------------------------

BOOL CToolBar::CreateEx(CWnd* parent, DWORD tbStyle, DWORD style, UINT id) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    m_dwStyle = style & 0xFFFF;
    m_dwDockSide = (style & CBRS_ALIGN_ANY) ? (style & CBRS_ALIGN_ANY) : CBRS_ALIGN_TOP;
    DWORD windowStyle = (style & 0xFFFF0000) | tbStyle | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER |
                        ((style & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
    HWND hwnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, windowStyle, 0, 0, 0, 0, parent->m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!hwnd || !SubclassWindow(hwnd))
        return FALSE;
    SendMessageW(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(hwnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite)
        m_pDockSite->AddBar(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    HINSTANCE inst = GetResourceHandle();
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kToolbarResource));
    HGLOBAL loaded = res ? LoadResource(inst, res) : nullptr;
    const WORD* data = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    DWORD bytes = res ? SizeofResource(inst, res) : 0;
    if (!data || bytes < 8 || data[0] != 1)
        return FALSE;
    int width = data[1], height = data[2], count = data[3];
    if (bytes < static_cast<DWORD>(8 + 2 * count))
        return FALSE;

    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(inst, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return FALSE;
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    m_hImageList = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, count, 0);
    ImageList_AddMasked(m_hImageList, bitmap, RGB(192, 192, 192)); // the button face shows through
    DeleteObject(bitmap);
    SendMessageW(m_hWnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hImageList));
    SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(width, height));
    SendMessageW(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELONG(width + 7, height + 7));

    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b = {};
        b.idCommand = data[4 + i];
        if (b.idCommand == 0) {
            b.fsStyle = BTNS_SEP;
            b.iBitmap = 6;
        } else {
            b.fsStyle = BTNS_BUTTON;
            b.iBitmap = image++;
            b.fsState = TBSTATE_ENABLED;
        }
        buttons.push_back(b);
    }
    SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return TRUE;
}

int CToolBar::GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

UINT CToolBar::GetItemID(int index) const {
    TBBUTTON b = {};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    return static_cast<UINT>(b.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }

void CToolBar::SetOrientation(BOOL horizontal) {
    if (m_bHorizontal == horizontal)
        return;
    m_bHorizontal = horizontal;
    // Vertically, every button starts a row of its own.
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b = {};
        SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_STATE | TBIF_BYINDEX;
        info.fsState = static_cast<BYTE>(horizontal ? (b.fsState & ~TBSTATE_WRAP) : (b.fsState | TBSTATE_WRAP));
        SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    }
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

SIZE CToolBar::CalcSize(BOOL horizontal) {
    SetOrientation(horizontal);
    int right = 0, bottom = 0;
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) {
            right = std::max(right, static_cast<int>(r.right));
            bottom = std::max(bottom, static_cast<int>(r.bottom));
        }
    }
    int grip = (m_dwStyle & CBRS_GRIPPER) ? kGripper : 0;
    SIZE size;
    if (horizontal) {
        size.cx = right + grip + 2 * kBorder;
        size.cy = bottom + 2 * kBorder;
        if (m_nHeight > size.cy)
            size.cy = m_nHeight;
    } else {
        size.cx = right + 2 * kBorder;
        size.cy = bottom + grip + 2 * kBorder;
    }
    return size;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!m_hWnd || !target)
        return;
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        UINT id = GetItemID(i);
        if (id == 0)
            continue;
        CToolCmdUI ui(m_hWnd);
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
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

void CToolBar::DrawDragFrame(const RECT* rc) {
    HDC dc = GetDC(nullptr);
    if (m_bDragShown)
        DrawFocusRect(dc, &m_rcDragShown);
    m_bDragShown = rc != nullptr;
    if (rc) {
        m_rcDragShown = *rc;
        DrawFocusRect(dc, &m_rcDragShown);
    }
    ReleaseDC(nullptr, dc);
}

void CToolBar::BeginDrag(POINT screen) {
    m_bDragging = TRUE;
    m_ptDragStart = screen;
    SetCapture(m_hWnd);
    TrackDrag(screen);
}

void CToolBar::TrackDrag(POINT screen) {
    DWORD side = DropSide(screen);
    SIZE size = CalcSize(side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_RIGHT ? FALSE : TRUE);
    SetOrientation(m_pFloatFrame || m_dwDockSide == CBRS_ALIGN_TOP || m_dwDockSide == CBRS_ALIGN_BOTTOM);
    RECT rc = {screen.x - 8, screen.y - 8, screen.x - 8 + size.cx, screen.y - 8 + size.cy};
    DrawDragFrame(&rc);
}

void CToolBar::EndDrag(POINT screen, BOOL cancel) {
    DrawDragFrame(nullptr);
    m_bDragging = FALSE;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (cancel || !m_pDockSite)
        return;
    // A click without a move leaves the bar where it is.
    if (std::abs(screen.x - m_ptDragStart.x) < 4 && std::abs(screen.y - m_ptDragStart.y) < 4)
        return;
    DWORD side = DropSide(screen);
    if (side)
        m_pDockSite->DockControlBar(this, side);
    else
        m_pDockSite->FloatControlBar(this, POINT{screen.x - 8, screen.y - 8});
}

BOOL CToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_NCCALCSIZE: {
        *result = Default();
        if ((m_dwStyle & CBRS_GRIPPER) && !m_pFloatFrame) {
            RECT* rc = reinterpret_cast<RECT*>(lParam);
            if (m_bHorizontal)
                rc->left += kGripper;
            else
                rc->top += kGripper;
        }
        return TRUE;
    }
    case WM_NCPAINT: {
        *result = Default();
        if ((m_dwStyle & CBRS_GRIPPER) && !m_pFloatFrame) {
            RECT win;
            GetWindowRect(&win);
            OffsetRect(&win, -win.left, -win.top);
            HDC dc = GetWindowDC(m_hWnd);
            RECT grip = m_bHorizontal ? RECT{2, 3, 5, win.bottom - 3} : RECT{3, 2, win.right - 3, 5};
            RECT band = {0, 0, m_bHorizontal ? kGripper : win.right, m_bHorizontal ? win.bottom : kGripper};
            FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &grip, BDR_RAISEDINNER, BF_RECT);
            ReleaseDC(m_hWnd, dc);
        }
        return TRUE;
    }
    case WM_NCHITTEST: {
        // The gripper belongs to the client area, so that it can be dragged.
        LRESULT hit = Default();
        *result = hit == HTNOWHERE ? HTCLIENT : hit;
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int button = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
        if (m_pDockSite && m_dwDockStyle && (button < 0 || pt.x < 0 || pt.y < 0)) {
            ClientToScreen(m_hWnd, &pt);
            BeginDrag(pt);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE:
        if (m_bDragging) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &pt);
            TrackDrag(pt);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (m_bDragging) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &pt);
            EndDrag(pt, FALSE);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_CAPTURECHANGED:
        if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd)
            EndDrag(POINT{0, 0}, TRUE);
        return FALSE;
    case WM_KEYDOWN:
        if (m_bDragging && wParam == VK_ESCAPE) {
            EndDrag(POINT{0, 0}, TRUE);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (m_hImageList) {
            SendMessage(TB_SETIMAGELIST, 0, 0);
            ImageList_Destroy(m_hImageList);
            m_hImageList = nullptr;
        }
        return FALSE;
    default:
        return CControlBar::OnWndMsg(msg, wParam, lParam, result);
    }
}

// --- CStatusBar ------------------------------------------------------------------------------

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    m_dwStyle = style & 0xFFFF;
    m_dwDockSide = CBRS_ALIGN_BOTTOM;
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
    HDC dc = GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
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
    if (old)
        SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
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
    int n = LOWORD(SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(index)));
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    SendMessage(SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&w[0]));
    return Narrow(w.c_str());
}

SIZE CStatusBar::CalcSize(BOOL) {
    HDC dc = GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    return SIZE{32767, tm.tmHeight + 8};
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!m_hWnd || !target)
        return;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == ID_SEPARATOR)
            continue;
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

// --- CFloatFrame -----------------------------------------------------------------------------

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
