#include "framework/Frame.h"

#include <windowsx.h>
#undef SubclassWindow // windowsx.h names a macro after our member

#include <algorithm>

#include "framework/ControlBar.h"
#include "framework/Document.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

namespace {

// Posted by a closing child frame: the main frame then refreshes its menu and caption.
constexpr UINT WM_REFRESH_FRAME = WM_APP + 0x3F0;
// Posted when a menu opened in help mode has closed.
constexpr UINT WM_HELP_MENU_DONE = WM_APP + 0x3F1;

thread_local CCreateContext* t_pCreateContext = nullptr;

// The popup of a menu that holds the window commands (for the MDI client's list of windows).
HMENU FindWindowPopup(HMENU menu) {
    if (!menu)
        return nullptr;
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        HMENU popup = GetSubMenu(menu, i);
        if (!popup)
            continue;
        for (int k = 0; k < GetMenuItemCount(popup); ++k) {
            UINT id = GetMenuItemID(popup, k);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT)
                return popup;
        }
    }
    return nullptr;
}

} // namespace

// --- CFrameWnd -------------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // The window let go of its menu when it was destroyed (WM_DESTROY): this one is ours.
    if (m_hMenuDefault)
        DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = resourceId;
    m_dwFrameStyle = style & FWS_ADDTOTITLE;
    CString title = LoadResString(resourceId);
    int nl = title.Find('\n');
    m_strTitle = nl < 0 ? title : title.Left(nl);
    HINSTANCE inst = GetResourceHandle();
    m_hMenuDefault = LoadMenuW(inst, MAKEINTRESOURCEW(resourceId));
    m_hAccelTable = LoadAcceleratorsW(inst, MAKEINTRESOURCEW(resourceId));
    m_hIcon = LoadIconW(inst, MAKEINTRESOURCEW(resourceId));
    if (!CreateFrameWindow(style & ~FWS_ADDTOTITLE, parent, context))
        return FALSE;
    m_bAutoDelete = TRUE; // from now on the window owns the object
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

BOOL CFrameWnd::CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context) {
    t_pCreateContext = context;
    BOOL ok = CreateEx(0, nullptr, m_strTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       parent ? parent->m_hWnd : nullptr, m_hMenuDefault);
    t_pCreateContext = nullptr;
    return ok;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), m_hIcon);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTW) {
    CCreateContext* context = t_pCreateContext;
    t_pCreateContext = nullptr;
    return OnCreateClient(context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context) {
    if (context && context->m_newView) {
        if (!CreateView(context, IDW_PANE_FIRST))
            return FALSE;
    }
    return TRUE;
}

CView* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    CView* view = context->m_newView();
    if (!view)
        return nullptr;
    if (!view->Create(this, id, context)) {
        delete view; // a view owns itself only once created
        return nullptr;
    }
    m_hWndClient = view->m_hWnd;
    return view;
}

void CFrameWnd::AddBar(CFrameBar* bar) {
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        m_bars.push_back(bar);
}

void CFrameWnd::RemoveBar(CFrameBar* bar) { m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end()); }

void CFrameWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    RECT rc;
    GetClientRect(&rc);
    HDWP dwp = BeginDeferWindowPos(static_cast<int>(m_bars.size()) + 1);
    for (int outer = 1; outer >= 0; --outer)
        for (CFrameBar* bar : m_bars)
            if (bar->IsOuterBar() == outer && bar->IsBarVisible())
                bar->LayoutInFrame(rc, dwp);
    if (m_hWndClient && ::IsWindow(m_hWndClient))
        dwp = DeferWindowPos(dwp, m_hWndClient, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(dwp);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!m_hWnd)
        return;
    CString title = m_strTitle;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc) {
        title += " - ";
        title += doc->GetTitle();
        if (m_nWindow > 0)
            title.AppendFormat(":%d", m_nWindow);
    }
    if (GetWindowText() != title)
        SetWindowText(title);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU) {}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    CView* first = nullptr;
    if (doc) {
        for (CView* view : doc->GetViews()) {
            if (view->GetParentFrame() == this && !first)
                first = view;
        }
    }
    if (makeVisible) {
        if (doc)
            for (CView* view : std::vector<CView*>(doc->GetViews()))
                if (view->GetParentFrame() == this)
                    view->OnInitialUpdate();
        if (first)
            SetActiveView(first);
        OnUpdateFrameTitle(TRUE);
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (notify) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view) {
            view->OnActivateView(TRUE, view, old);
            if (view->m_hWnd && ::GetFocus() != view->m_hWnd && !::IsChild(view->m_hWnd, ::GetFocus()))
                ::SetFocus(view->m_hWnd);
        }
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    CFrameWnd* frame = GetActiveFrame();
    CView* view = frame ? frame->m_pViewActive : nullptr;
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::DestroyFrame() { DestroyWindow(); }

void CFrameWnd::OnClose() {
    CWinApp* app = GetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc && doc->GetViews().size() <= 1) {
        if (!doc->SaveModified())
            return;
        doc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    for (CFrameBar* bar : m_bars)
        if (bar->IsBarVisible())
            bar->OnIdleUpdate(this);
}

void CFrameWnd::UpdateMenuPopup(HMENU popup) {
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        UINT id = GetMenuItemID(popup, i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // separator or submenu
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_hMenu = popup;
        ui.DoUpdate(this, TRUE);
        if (id == ID_FILE_MRU_FILE1) {
            // The recent-file entries replaced the item: go past them.
            while (i + 1 < GetMenuItemCount(popup)) {
                UINT next = GetMenuItemID(popup, i + 1);
                if (next <= ID_FILE_MRU_FILE1 || next > ID_FILE_MRU_LAST)
                    break;
                ++i;
            }
        }
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, ui))
        return TRUE;
    if (OnCommandTable(id, code, ui))
        return TRUE;
    CWinApp* app = GetApp();
    if (app && app->m_pMainWnd == this && app->OnCmdMsg(id, code, ui))
        return TRUE;
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        !(GetStyle() & WS_CHILD)) {
        if (TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg))
            return TRUE;
    }
    return FALSE;
}

BOOL CFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_CREATE:
        if (Default() == -1) {
            *result = -1;
            return TRUE;
        }
        *result = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
        return TRUE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            RecalcLayout();
        *result = Default();
        return TRUE;
    case WM_CLOSE:
        OnClose();
        *result = 0;
        return TRUE;
    case WM_DESTROY: {
        // Menus belong to the frame (its own) and to the document templates (shared ones): the
        // window must not destroy whichever it shows.
        if (!(GetStyle() & WS_CHILD))
            ::SetMenu(m_hWnd, nullptr);
        CWinApp* app = GetApp();
        if (app && app->m_pMainWnd == this) {
            app->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
        *result = Default();
        return TRUE;
    }
    case WM_INITMENUPOPUP:
        if (!HIWORD(lParam))
            UpdateMenuPopup(reinterpret_cast<HMENU>(wParam));
        *result = Default();
        return TRUE;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        *result = 0;
        return TRUE;
    case WM_EXITMENULOOP:
        m_nIDTracking = 0;
        SetMessageText(nullptr);
        if (m_bHelpMode && m_bHelpMenuPending)
            PostMessage(WM_HELP_MENU_DONE); // after the chosen command, if any
        return FALSE;
    case WM_HELP_MENU_DONE:
        m_bHelpMenuPending = FALSE;
        ExitHelpMode(); // the menu closed without a choice
        *result = 0;
        return TRUE;
    case WM_COMMAND:
        if (m_bHelpMode && !(lParam && HIWORD(wParam) != BN_CLICKED) && LOWORD(wParam) != ID_CONTEXT_HELP) {
            // In help mode a chosen command asks for its help instead of running.
            UINT id = LOWORD(wParam);
            ExitHelpMode();
            if (CWinApp* app = GetApp())
                app->WinHelp(HID_BASE_COMMAND + id, HELP_CONTEXT);
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_SETCURSOR:
        if (m_bHelpMode) {
            SetCursor(LoadCursor(nullptr, IDC_HELP));
            *result = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (m_bHelpMode) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &pt);
            if (msg == WM_RBUTTONDOWN) {
                ExitHelpMode();
            } else if (SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTMENU) {
                // A menu item is chosen next: its command asks for help (WM_COMMAND above).
                m_bHelpMenuPending = TRUE;
                ReleaseCapture();
                DefWindowProc(WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(pt.x, pt.y));
            } else {
                HelpOnPoint(pt);
            }
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_KEYDOWN:
        if (m_bHelpMode && wParam == VK_ESCAPE) {
            ExitHelpMode();
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_CAPTURECHANGED:
        if (m_bHelpMode && !m_bHelpMenuPending && reinterpret_cast<HWND>(lParam) != m_hWnd)
            ExitHelpMode();
        return FALSE;
    case WM_SETFOCUS:
        if (m_pViewActive && m_pViewActive->m_hWnd) {
            ::SetFocus(m_pViewActive->m_hWnd);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    default:
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}


// --- Control bars, prompts and help of a frame -----------------------------------------------

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    for (CFrameBar* b : m_bars)
        if (CControlBar* bar = dynamic_cast<CControlBar*>(b))
            if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id)
                return bar;
    return nullptr;
}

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
    if (CFloatFrame* floating = bar->m_pFloatFrame) {
        bar->m_pFloatFrame = nullptr;
        ::SetParent(bar->m_hWnd, m_hWnd);
        floating->DestroyWindow();
    }
    bar->m_dwDockSide = side;
    bar->SetOrientation(side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT topLeft) {
    if (!bar || !bar->m_hWnd)
        return;
    bar->m_pDockSite = this;
    AddBar(bar);
    if (!bar->m_pFloatFrame) {
        CFloatFrame* floating = CFloatFrame::Create(bar, topLeft);
        if (!floating)
            return;
        bar->m_pFloatFrame = floating;
        bar->SetOrientation(TRUE);
        ::SetParent(bar->m_hWnd, floating->m_hWnd);
        // The gripper goes while floating: let the bar recompute its frame.
        bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        floating->FitToBar();
    } else {
        bar->m_pFloatFrame->SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    bar->m_dwDockSide = 0;
    if (bar->GetStyle() & WS_VISIBLE)
        bar->m_pFloatFrame->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show) {
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (CFloatFrame* floating = bar->GetFloatFrame())
        floating->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

CString CFrameWnd::CommandPrompt(UINT id) {
    CString text = LoadResString(id);
    int nl = text.Find('\n');
    return nl < 0 ? text : text.Left(nl);
}

void CFrameWnd::SetMessageText(const char* text) {
    CStatusBar* bar = GetMessageBar();
    if (!bar)
        return;
    CString shown = text ? CString(text) : LoadResString(IDS_IDLEMESSAGE);
    if (bar->GetPaneText(0) != shown)
        bar->SetPaneText(0, shown);
}

void CFrameWnd::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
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
    if (flags & MF_SYSMENU)
        stringId = (id >= SC_SIZE) ? IDS_SCSIZE + ((id - SC_SIZE) >> 4) : 0;
    else if (id >= IDW_FIRST_MDICHILD)
        stringId = IDS_MDICHILD;
    SetMessageText(stringId ? CommandPrompt(stringId) : CString());
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
    case TTN_GETDISPINFOW:
    case TTN_GETDISPINFOA: {
        // The tip is the part of the command's string after "\n".
        UINT id = static_cast<UINT>(hdr->idFrom);
        CString text = LoadResString(id);
        int nl = text.Find('\n');
        CString tip = nl < 0 ? CString() : text.Mid(nl + 1);
        if (hdr->code == TTN_GETDISPINFOW) {
            NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            std::wstring w = Widen(tip);
            lstrcpynW(info->szText, w.c_str(), static_cast<int>(sizeof(info->szText) / sizeof(wchar_t)));
            info->lpszText = info->szText;
            info->hinst = nullptr;
        } else {
            NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            lstrcpynA(info->szText, tip, static_cast<int>(sizeof(info->szText)));
            info->lpszText = info->szText;
            info->hinst = nullptr;
        }
        *result = 0;
        return TRUE;
    }
    case TBN_HOTITEMCHANGE: {
        // Fly-by: the button under the mouse tells its prompt.
        CControlBar* bar = dynamic_cast<CControlBar*>(FromHandlePermanent(hdr->hwndFrom));
        if (!bar || !(bar->GetBarStyle() & CBRS_FLYBY))
            return FALSE;
        NMTBHOTITEM* hot = reinterpret_cast<NMTBHOTITEM*>(lParam);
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
    for (HWND h = ::GetWindow(frame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (CView* view = dynamic_cast<CView*>(FromHandlePermanent(h)))
            if (view->IsWindowVisible())
                panes.push_back(view);
    if (panes.empty())
        return;
    // From the pane that has the focus; with none, the first pane is next.
    size_t n = panes.size();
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
    CControlBar* bar = GetControlBar(id == ID_VIEW_TOOLBAR ? IDW_TOOLBAR : IDW_STATUS_BAR);
    if (bar)
        ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE));
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
    CControlBar* bar = GetControlBar(ui->m_nID == ID_VIEW_TOOLBAR ? IDW_TOOLBAR : IDW_STATUS_BAR);
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar && (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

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

void CFrameWnd::OnHelpFinder() {
    if (CWinApp* app = GetApp())
        app->WinHelp(0, HELP_FINDER);
}

void CFrameWnd::OnHelp() {
    CWinApp* app = GetApp();
    if (!app)
        return;
    if (m_nIDTracking) {
        // F1 on a highlighted menu item: the menu closes, then help on its command.
        UINT id = m_nIDTracking;
        EndMenu();
        app->WinHelp(HID_BASE_COMMAND + id, HELP_CONTEXT);
        return;
    }
    CFrameWnd* frame = GetActiveFrame();
    app->WinHelp(HID_BASE_RESOURCE + (frame ? frame->m_nIDHelp : m_nIDHelp), HELP_CONTEXT);
}

void CFrameWnd::OnContextHelp() {
    if (m_bHelpMode)
        return;
    m_bHelpMode = TRUE;
    SetCapture(m_hWnd);
    SetCursor(LoadCursor(nullptr, IDC_HELP));
    SetMessageText(LoadResString(IDS_HELPMODEMESSAGE));
}

void CFrameWnd::ExitHelpMode() {
    if (!m_bHelpMode)
        return;
    m_bHelpMode = FALSE;
    m_bHelpMenuPending = FALSE;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    SetMessageText(nullptr);
}

void CFrameWnd::HelpOnPoint(POINT screen) {
    CWinApp* app = GetApp();
    HWND hit = WindowFromPoint(screen);
    DWORD_PTR data = HID_BASE_RESOURCE + m_nIDHelp;
    if (CToolBar* bar = dynamic_cast<CToolBar*>(FromHandlePermanent(hit))) {
        POINT pt = screen;
        ScreenToClient(bar->m_hWnd, &pt);
        int index = static_cast<int>(bar->SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
        if (index >= 0 && bar->GetItemID(index))
            data = HID_BASE_COMMAND + bar->GetItemID(index);
    } else {
        for (HWND h = hit; h; h = ::GetParent(h)) {
            if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) {
                data = HID_BASE_RESOURCE + frame->m_nIDHelp;
                break;
            }
        }
    }
    ExitHelpMode();
    if (app)
        app->WinHelp(data, HELP_CONTEXT);
}

// --- CMDIFrameWnd ----------------------------------------------------------------------------

BOOL CMDIFrameWnd::OnCreateClient(CCreateContext*) {
    CLIENTCREATESTRUCT ccs = {};
    ccs.hWindowMenu = FindWindowPopup(m_hMenuDefault);
    ccs.idFirstChild = IDW_FIRST_MDICHILD;
    m_hWndMDIClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                      WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
                                      m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDW_PANE_FIRST)),
                                      GetModuleHandleW(nullptr), &ccs);
    m_hWndClient = m_hWndMDIClient;
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcW(m_hWnd, m_hWndMDIClient, msg, wParam, lParam);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    if (!m_hWndMDIClient)
        return nullptr;
    BOOL max = FALSE;
    HWND child = reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max)));
    if (maximized)
        *maximized = max;
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(child));
}

void CMDIFrameWnd::MDIActivate(HWND child) { ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0); }

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
    std::vector<CMDIChildWnd*> children;
    for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (CMDIChildWnd* c = dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(h)))
            children.push_back(c);
    return children;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, ui))
            return TRUE;
    if (OnCommandTable(id, code, ui))
        return TRUE;
    static const CommandEntry<CMDIFrameWnd> table[] = {
        Command(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew),
        CommandRange(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnWindowCommand),
        {ID_WINDOW_NEW, ID_WINDOW_TILE_VERT, nullptr, nullptr, &CMDIFrameWnd::OnUpdateWindowCommand},
        {IDW_FIRST_MDICHILD, 0xFFFF, nullptr, &CMDIFrameWnd::OnWindowListEntry,
         &CMDIFrameWnd::OnUpdateWindowListEntry},
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    CWinApp* app = GetApp();
    return app && app->m_pMainWnd == this && app->OnCmdMsg(id, code, ui);
}

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

CMDIChildWnd* CMDIFrameWnd::ChildOfListEntry(UINT id) const {
    for (CMDIChildWnd* child : GetChildFrames())
        if (static_cast<UINT>(child->GetDlgCtrlID()) == id)
            return child;
    return nullptr;
}

void CMDIFrameWnd::OnWindowListEntry(UINT id) {
    if (CMDIChildWnd* child = ChildOfListEntry(id))
        MDIActivate(child->m_hWnd);
    else
        ::DefFrameProcW(m_hWnd, m_hWndMDIClient, WM_COMMAND, id, 0); // the "more windows" entry
}

void CMDIFrameWnd::OnUpdateWindowListEntry(CCmdUI* ui) {
    ui->Enable(TRUE);
    CMDIChildWnd* child = ChildOfListEntry(ui->m_nID);
    if (!child)
        return;
    ui->SetCheck(child == MDIGetActive() ? 1 : 0);
    // The client names the entry once, when the window is made: a retitled window shows anew.
    CString text;
    text.Format("&%u %s", ui->m_nID - IDW_FIRST_MDICHILD + 1, child->GetWindowText().GetString());
    if (ui->m_hMenu) {
        wchar_t shown[512] = {};
        GetMenuStringW(ui->m_hMenu, ui->m_nIndex, shown, 512, MF_BYPOSITION);
        if (Narrow(shown) != text)
            ui->SetText(text);
    }
}

void CMDIFrameWnd::OnWindowNew() {
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* t = doc ? doc->GetDocTemplate() : nullptr;
    if (!t)
        return;
    CFrameWnd* frame = t->CreateNewFrame(doc, active);
    if (frame)
        t->InitialUpdateFrame(frame, doc, TRUE);
}

void CMDIFrameWnd::OnWindowCommand(UINT id) {
    switch (id) {
    case ID_WINDOW_ARRANGE:
        ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
        break;
    case ID_WINDOW_CASCADE:
        ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
        break;
    case ID_WINDOW_TILE_HORZ:
        ::SendMessageW(m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
        break;
    case ID_WINDOW_TILE_VERT:
        ::SendMessageW(m_hWndMDIClient, WM_MDITILE, MDITILE_VERTICAL, 0);
        break;
    default:
        break;
    }
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        CMDIChildWnd* child = MDIGetActive();
        if (child && child->m_hAccelShared && TranslateAcceleratorW(m_hWnd, child->m_hAccelShared, msg))
            return TRUE;
        if (m_hAccelTable && TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg))
            return TRUE;
        if (m_hWndMDIClient && TranslateMDISysAccel(m_hWndMDIClient, msg))
            return TRUE;
    }
    return FALSE;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!m_hWnd)
        return;
    CString title = m_strTitle;
    CMDIChildWnd* child = MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc) {
        title += " - ";
        title += doc->GetTitle();
        if (child->m_nWindow > 0)
            title.AppendFormat(":%d", child->m_nWindow);
    }
    if (GetWindowText() != title)
        SetWindowText(title);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternate) {
    if (!m_hWndMDIClient)
        return;
    HMENU menu = alternate;
    if (!menu) {
        CMDIChildWnd* child = MDIGetActive();
        menu = (child && child->m_hMenuShared) ? child->m_hMenuShared : m_hMenuDefault;
    }
    if (menu && GetMenu(m_hWnd) != menu) {
        ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu),
                       reinterpret_cast<LPARAM>(FindWindowPopup(menu)));
        DrawMenuBar(m_hWnd);
    }
    // The window menu lists the open windows.
    ::SendMessageW(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

BOOL CMDIFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_SIZE:
        // The bars and the MDI client are laid out here, not by the default frame procedure.
        if (wParam != SIZE_MINIMIZED)
            RecalcLayout();
        *result = 0;
        return TRUE;
    case WM_REFRESH_FRAME:
        OnUpdateFrameMenu(nullptr);
        OnUpdateFrameTitle(TRUE);
        *result = 0;
        return TRUE;
    case WM_COMMAND:
        // Entries of the window list (the MDI client's own items).
        if (LOWORD(wParam) >= IDW_FIRST_MDICHILD && !lParam) {
            OnWindowListEntry(LOWORD(wParam));
            *result = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
}

// --- CMDIChildWnd ----------------------------------------------------------------------------

CMDIChildWnd::CMDIChildWnd() = default;

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    HWND client = ::GetParent(m_hWnd);
    return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(client)));
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = resourceId;
    m_dwFrameStyle = style & FWS_ADDTOTITLE;
    m_hIcon = LoadIconW(GetResourceHandle(), MAKEINTRESOURCEW(resourceId));
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelShared = context->m_pNewDocTemplate->m_hAccelTable;
    }
    if (!CreateFrameWindow(style & ~FWS_ADDTOTITLE, parent, context))
        return FALSE;
    m_bAutoDelete = TRUE;
    return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), m_hIcon);
    return TRUE;
}

BOOL CMDIChildWnd::CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context) {
    CMDIFrameWnd* mdiFrame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!mdiFrame || !mdiFrame->m_hWndMDIClient)
        return FALSE;
    CREATESTRUCTW cs = {};
    cs.dwExStyle = WS_EX_MDICHILD;
    cs.style = static_cast<LONG>(style | WS_CHILD);
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.hwndParent = mdiFrame->m_hWndMDIClient;
    cs.hInstance = GetModuleHandleW(nullptr);
    cs.lpszName = L"";
    if (!PreCreateWindow(cs))
        return FALSE;
    // Created by the MDI client, so that it lists the window in the window menu.
    MDICREATESTRUCTW mcs = {};
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    mcs.style = static_cast<DWORD>(cs.style);
    t_pCreateContext = context;
    HookCreation(this);
    HWND hwnd = reinterpret_cast<HWND>(
        ::SendMessageW(mdiFrame->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    HookCreation(nullptr);
    t_pCreateContext = nullptr;
    return hwnd != nullptr && m_hWnd == hwnd;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcW(m_hWnd, msg, wParam, lParam);
}

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(m_hWnd);
}

void CMDIChildWnd::DestroyFrame() { MDIDestroy(); }

void CMDIChildWnd::MDIDestroy() {
    CMDIFrameWnd* frame = GetMDIFrame();
    HWND client = ::GetParent(m_hWnd);
    ::SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0); // deletes this
    if (frame) {
        frame->OnUpdateFrameMenu(nullptr);
        frame->OnUpdateFrameTitle(TRUE);
    }
}

void CMDIChildWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    if (doc) {
        // The last frame of its document closes the document.
        int frames = 0;
        for (CView* v : doc->GetViews())
            if (v->GetParentFrame() && v->GetParentFrame() != this)
                ++frames;
        if (frames == 0) {
            if (doc->SaveModified())
                doc->OnCloseDocument();
            return;
        }
    }
    MDIDestroy();
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    CFrameWnd::InitialUpdateFrame(doc, makeVisible);
    if (makeVisible) {
        MDIActivate();
        if (doc)
            doc->UpdateFrameCounts();
        if (CMDIFrameWnd* frame = GetMDIFrame()) {
            frame->OnUpdateFrameMenu(nullptr);
            frame->OnUpdateFrameTitle(TRUE);
        }
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!m_hWnd)
        return;
    CDocument* doc = m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
    if (!doc) {
        // Before the view is active: the first view of this frame tells the document.
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h && !doc; h = ::GetWindow(h, GW_HWNDNEXT))
            if (CView* v = dynamic_cast<CView*>(FromHandlePermanent(h)))
                doc = v->GetDocument();
    }
    if (addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc) {
        CString title = doc->GetTitle();
        if (m_nWindow > 0)
            title.AppendFormat(":%d", m_nWindow);
        if (GetWindowText() != title)
            SetWindowText(title);
    }
    if (CMDIFrameWnd* frame = GetMDIFrame())
        if (frame->MDIGetActive() == this)
            frame->OnUpdateFrameTitle(TRUE);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CMDIChildWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_MDIACTIVATE: {
        *result = Default();
        BOOL activating = reinterpret_cast<HWND>(lParam) == m_hWnd;
        if (activating) {
            if (CMDIFrameWnd* frame = GetMDIFrame()) {
                frame->OnUpdateFrameMenu(nullptr);
                frame->OnUpdateFrameTitle(TRUE);
            }
            if (m_pViewActive && m_pViewActive->m_hWnd)
                ::SetFocus(m_pViewActive->m_hWnd);
        }
        return TRUE;
    }
    case WM_SIZE:
        *result = Default();
        if (wParam != SIZE_MINIMIZED)
            RecalcLayout();
        return TRUE;
    case WM_DESTROY:
        if (CMDIFrameWnd* frame = GetMDIFrame())
            frame->PostMessage(WM_REFRESH_FRAME);
        *result = Default();
        return TRUE;
    default:
        return CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}
