/*
 * Implements a multiple-document child frame. It is created by sending WM_MDICREATE to the main
 * frame's MDI client, and its default processing goes through DefMDIChildProcW. LoadFrame takes
 * the shared menu and accelerators from the document template before CreateFrameWindow runs.
 * Activation, destruction, sizing and title changes are reported to the MDI frame, which then
 * reinstalls its menu and rebuilds its caption. Closing the last frame of a document closes the
 * document instead of only the window.
 */
#include "framework/MDIChildWnd.h"

#include "framework/ControlBar.h"
#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/MDIFrameWnd.h"

CMDIChildWnd::CMDIChildWnd() = default;

// The child's parent is the MDI client, whose parent is the MDI frame. The result is null when
// that window is not a CMDIFrameWnd.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    HWND client = ::GetParent(m_hWnd);
    return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(client)));
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = resourceId;
    // FWS_ADDTOTITLE is kept in m_dwFrameStyle and removed from the style passed to the window.
    m_dwFrameStyle = style & FWS_ADDTOTITLE;
    // The icon must be loaded before creation, because PreCreateWindow registers the class with
    // m_hIcon.
    m_hIcon = LoadIconW(GetResourceHandle(), MAKEINTRESOURCEW(resourceId));
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelShared = context->m_pNewDocTemplate->m_hAccelTable;
    }
    if (!CreateFrameWindow(style & ~FWS_ADDTOTITLE, parent, context))
        return FALSE;
    // Auto-deletion is set only after the window exists.
    m_bAutoDelete = TRUE;
    return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    // A class is registered only when none was given.
    if (!cs.lpszClass)
        cs.lpszClass = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), m_hIcon);
    return TRUE;
}

BOOL CMDIChildWnd::CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context) {
    CMDIFrameWnd* mdiFrame = dynamic_cast<CMDIFrameWnd*>(parent);
    // The parent must be an MDI frame that already has its client.
    if (!mdiFrame || !mdiFrame->m_hWndMDIClient)
        return FALSE;
    CREATESTRUCTW cs = {};
    cs.dwExStyle = WS_EX_MDICHILD;
    cs.style = static_cast<LONG>(style | WS_CHILD);
    // CW_USEDEFAULT lets the MDI client choose the position and size.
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
    // The create context and the creation hook are set only for the duration of the synchronous
    // send. Success also requires that m_hWnd was set to the returned handle during creation.
    s_pCreateContext = context;
    HookCreation(this);
    HWND hwnd = reinterpret_cast<HWND>(
        ::SendMessageW(mdiFrame->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    HookCreation(nullptr);
    s_pCreateContext = nullptr;
    return hwnd != nullptr && m_hWnd == hwnd;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcW(m_hWnd, msg, wParam, lParam);
}

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(m_hWnd);
}

void CMDIChildWnd::DestroyFrame() {
    MDIDestroy();
}

void CMDIChildWnd::MDIDestroy() {
    // The frame and client are read before the send, since the send destroys this object. After
    // it, only locals are used.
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
            // If SaveModified refuses, nothing is closed.
            if (doc->SaveModified())
                doc->OnCloseDocument();
            return;
        }
    }
    MDIDestroy();
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    // After the base update, the child is activated, the document's frame counts are updated and
    // the main frame's menu and title are refreshed.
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
    // Before a view is active, the first child window that is a view supplies the document.
    if (!doc) {
        // Before the view is active: the first view of this frame tells the document.
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h && !doc; h = ::GetWindow(h, GW_HWNDNEXT))
            if (CView* v = dynamic_cast<CView*>(FromHandlePermanent(h)))
                doc = v->GetDocument();
    }
    // A child's caption is the document's name alone.
    BuildCaption(addToTitle, CString(), doc, m_nWindow);
    // The main caption shows the active child's document, so it is rebuilt only when this child is
    // the active one.
    if (CMDIFrameWnd* frame = GetMDIFrame())
        if (frame->MDIGetActive() == this)
            frame->OnUpdateFrameTitle(TRUE);
}

// Returns FALSE without translating. The MDI frame's PreTranslateMessage applies m_hAccelShared
// for the active child.
BOOL CMDIChildWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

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
        // The refresh is posted so that the frame's menu and title are rebuilt after this child
        // has gone from the client.
        if (CMDIFrameWnd* frame = GetMDIFrame())
            frame->PostMessage(CMDIFrameWnd::WM_REFRESH_FRAME);
        *result = Default();
        return TRUE;
    default:
        return CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}
