/*
 * Implements the frame window. LoadFrame loads the resources of one identifier and creates the
 * window; the creation context travels through a thread-local to WM_CREATE, where OnCreateClient
 * makes the first view. RecalcLayout gives the bars the client rectangle in turn, outer bars
 * first, and the client window what remains. Commands go to the active view, then the frame's own
 * table, then the application if this is the main window. OnWndMsg also runs context-help mode:
 * while m_bHelpMode is set, clicks and menu choices become help requests, and Escape, a right
 * click or lost capture end the mode.
 */
#include "framework/Frame.h"

#include <windowsx.h>
#undef SubclassWindow // windowsx.h names a macro after our member

#include <algorithm>

#include "framework/ControlBar.h"
#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

namespace {

// Posted when a menu opened in help mode has closed.
constexpr UINT WM_HELP_MENU_DONE = WM_APP + 0x3F1;

} // namespace

// Being thread_local keeps frames created on different threads from seeing each other's contexts.
thread_local CCreateContext* CFrameWnd::s_pCreateContext = nullptr;

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // The window let go of its menu when it was destroyed (WM_DESTROY): this one is ours.
    if (m_hMenuDefault)
        DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = resourceId;
    // FWS_ADDTOTITLE is kept here and removed from the style passed to the window. The title is
    // the resource string up to its first '\n', so "Editor\nDoc" gives "Editor".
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
    // BuildCaption does nothing without m_hWnd, so the caption can only be set once creation has
    // succeeded.
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

BOOL CFrameWnd::CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context) {
    // WM_CREATE is sent inside CreateEx, so the context must be in place first. It is cleared
    // afterwards in case creation failed before OnCreate took it.
    s_pCreateContext = context;
    BOOL ok = CreateEx(0, nullptr, m_strTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       parent ? parent->m_hWnd : nullptr, m_hMenuDefault);
    s_pCreateContext = nullptr;
    return ok;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    // COLOR_APPWORKSPACE + 1 is the platform's way of naming a system-colour brush.
    if (!cs.lpszClass)
        cs.lpszClass = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), m_hIcon);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTW) {
    CCreateContext* context = s_pCreateContext;
    s_pCreateContext = nullptr;
    // Returning -1 from WM_CREATE makes CreateEx fail.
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
    // The new view becomes the window that RecalcLayout fits into the space the bars leave.
    m_hWndClient = view->m_hWnd;
    return view;
}

void CFrameWnd::AddBar(CFrameBar* bar) {
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        m_bars.push_back(bar);
}

void CFrameWnd::RemoveBar(CFrameBar* bar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

void CFrameWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    RECT rc;
    GetClientRect(&rc);
    // There is one deferred slot per bar plus the client. Outer bars run first and shrink rc, so a
    // status bar takes its bottom strip before a toolbar claims its side from what is left.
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

CString CFrameWnd::DocumentCaption(CDocument* doc, int window) {
    CString text = doc->GetTitle();
    // For example, title "Notes" and window 2 give "Notes:2"; window 0 adds nothing.
    if (window > 0)
        text.AppendFormat(":%d", window);
    return text;
}

// For example, base "Editor" with document "Notes" in window 2 gives "Editor - Notes:2"; an empty
// base gives "Notes:2".
void CFrameWnd::BuildCaption(BOOL addToTitle, const CString& base, CDocument* doc, int window) {
    if (!m_hWnd)
        return;
    CString title = base;
    if (addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc) {
        if (title.IsEmpty())
            title = DocumentCaption(doc, window);
        else
            title += " - " + DocumentCaption(doc, window);
    } else if (base.IsEmpty()) {
        return; // nothing to name: the caption stays as it is
    }
    if (GetWindowText() != title)
        SetWindowText(title);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    BuildCaption(addToTitle, m_strTitle, GetActiveDocument(), m_nWindow);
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

// The old view is deactivated before the new one is activated. Focus moves only if it is not
// already in the view or one of its children.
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
    // Going through GetActiveFrame lets a frame that overrides it report another frame's view.
    CFrameWnd* frame = GetActiveFrame();
    CView* view = frame ? frame->m_pViewActive : nullptr;
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::DestroyFrame() {
    DestroyWindow();
}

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
    // Closing the frame that shows a document's last view closes the document, unless SaveModified
    // cancels. With more views left, only this window goes.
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
    // The count is read again each pass, because DoUpdate can change the menu, for example by
    // inserting recent-file entries.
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
                // Any ID above ID_FILE_MRU_FILE1, up to ID_FILE_MRU_LAST, is one of those inserted
                // entries.
                if (next <= ID_FILE_MRU_FILE1 || next > ID_FILE_MRU_LAST)
                    break;
                ++i;
            }
        }
    }
}

// Commands are offered to the active view, then this frame's table, then the application; the
// application is asked only for the main window, so child frames do not reach it twice.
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
    // Accelerators are tried only for key messages and only in frames that are not child windows.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable && !(GetStyle() & WS_CHILD)) {
        if (TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg))
            return TRUE;
    }
    return FALSE;
}

BOOL CFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_CREATE:
        // Default runs first so the window's own creation finishes before the client is built; -1
        // from either aborts creation.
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
        // A nonzero HIWORD marks the window (system) menu, which is not updated.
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
        // The message is posted so it arrives after any WM_COMMAND from the chosen item; only if
        // no command ran does it end help mode.
        if (m_bHelpMode && m_bHelpMenuPending)
            PostMessage(WM_HELP_MENU_DONE); // after the chosen command, if any
        return FALSE;
    case WM_HELP_MENU_DONE:
        m_bHelpMenuPending = FALSE;
        ExitHelpMode(); // the menu closed without a choice
        *result = 0;
        return TRUE;
    case WM_COMMAND:
        // In help mode this takes menu and accelerator commands (lParam 0) and button clicks, but
        // not the help command itself. The request ID is HID_BASE_COMMAND plus the command ID.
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
        // Capture passing to another window ends help mode, except while the menu opened by help
        // mode is pending.
        if (m_bHelpMode && !m_bHelpMenuPending && reinterpret_cast<HWND>(lParam) != m_hWnd)
            ExitHelpMode();
        return FALSE;
    case WM_SETFOCUS:
        // The frame hands focus straight to its active view.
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
