/*
 * Implements the main multiple-document frame around an MDICLIENT window, with default processing
 * through DefFrameProcW. Commands go first to the active child, then to the frame's bar and help
 * table, then to the window commands and window-list entries, and last to the application when
 * this is its main window. Menus are switched with WM_MDISETMENU, passing the popup found to hold
 * window commands so the client can list open windows there. Keys are tried against the active
 * child's accelerators, then the frame's, then the MDI system keys.
 */
#include "framework/MDIFrameWnd.h"

#include "framework/ControlBar.h"
#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/MDIChildWnd.h"

namespace {

// The popup of a menu that holds the window commands (for the MDI client's list of windows).
HMENU FindWindowPopup(HMENU menu) {
    if (!menu)
        return nullptr;
    // The scan runs from the last top-level item backward, so the rightmost popup holding any ID
    // from ID_WINDOW_NEW to ID_WINDOW_TILE_VERT is returned.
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

BOOL CMDIFrameWnd::OnCreateClient(CCreateContext*) {
    CLIENTCREATESTRUCT ccs = {};
    // The client appends its list of windows to this popup and numbers the child windows from
    // IDW_FIRST_MDICHILD.
    ccs.hWindowMenu = FindWindowPopup(m_hMenuDefault);
    ccs.idFirstChild = IDW_FIRST_MDICHILD;
    m_hWndMDIClient = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
        WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDW_PANE_FIRST)), GetModuleHandleW(nullptr), &ccs);
    // The MDI client is also recorded as the frame's client window.
    m_hWndClient = m_hWndMDIClient;
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcW(m_hWnd, m_hWndMDIClient, msg, wParam, lParam);
}

// The result is null when there is no client or no active child, or when the active child is not a
// CMDIChildWnd. maximized may be null.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    if (!m_hWndMDIClient)
        return nullptr;
    BOOL max = FALSE;
    HWND child =
        reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max)));
    if (maximized)
        *maximized = max;
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(child));
}

void CMDIFrameWnd::MDIActivate(HWND child) {
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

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
    // The window-list range runs from IDW_FIRST_MDICHILD to 0xFFFF and has both a command and an
    // update handler.
    static const CommandEntry<CMDIFrameWnd> table[] = {
        Command(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew),
        CommandRange(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnWindowCommand),
        {ID_WINDOW_NEW, ID_WINDOW_TILE_VERT, nullptr, nullptr, &CMDIFrameWnd::OnUpdateWindowCommand},
        {IDW_FIRST_MDICHILD, 0xFFFF, nullptr, &CMDIFrameWnd::OnWindowListEntry, &CMDIFrameWnd::OnUpdateWindowListEntry},
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    CWinApp* app = GetApp();
    // The application sees the command only when this frame is its main window.
    return app && app->m_pMainWnd == this && app->OnCmdMsg(id, code, ui);
}

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* ui) {
    ui->Enable(MDIGetActive() != nullptr);
}

// The MDI client gives each child the control ID of its window-list entry, so matching by that ID
// finds the window.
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

// Example: ID IDW_FIRST_MDICHILD + 2 with title "Report" gives "&3 Report". The entry is rewritten
// only when its current text differs.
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

// A new frame is opened on the active child's document with that document's template. Nothing
// happens without an active child, document or template.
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
        // The child's table is tried first, so document-specific keys take precedence over the
        // frame's. The MDI system keys come last.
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
    CMDIChildWnd* child = MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    CDocument* doc = view ? view->GetDocument() : nullptr;
    // The main caption combines m_strTitle with the active view's document and the active child's
    // window number, or 0 when there is no child.
    BuildCaption(addToTitle, m_strTitle, doc, child ? child->m_nWindow : 0);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternate) {
    if (!m_hWndMDIClient)
        return;
    HMENU menu = alternate;
    // Without an alternate menu, the active child's shared menu is used, or the default menu when
    // the child has none.
    if (!menu) {
        CMDIChildWnd* child = MDIGetActive();
        menu = (child && child->m_hMenuShared) ? child->m_hMenuShared : m_hMenuDefault;
    }
    // The menu is swapped only when it differs, but the window list is refreshed every time.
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
