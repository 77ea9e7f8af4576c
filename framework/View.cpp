/*
 * A view is a child window bound to one document. Create makes the window, gives the window
 * ownership of the object and joins the document named in the creation context. Commands go to the
 * view's own table, then to its document. A click activates the view in its frame, and destruction
 * takes the view out of its frame and then out of its document. The form view builds its window
 * from a dialog template, exchanges data with its controls and lets frame accelerators see keys
 * before dialog navigation.
 */
#include "framework/View.h"

#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/MDIChildWnd.h"
#include "framework/StdIds.h"

// --- CView -----------------------------------------------------------------------------------

CView::CView() = default;

// Covers a view that is deleted without passing through its window's PostNcDestroy.
CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::Create(CWnd* parent, UINT id, CCreateContext* context) {
    if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
        return FALSE;
    m_bAutoDelete = TRUE; // from now on the window owns the object
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return TRUE;
}

void CView::OnInitialUpdate() {}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    if (OnCommandTable(id, code, ui))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui);
}

BOOL CView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_MOUSEACTIVATE: {
        *result = Default();
        // After default handling, an MDI child is brought forward first, then its frame makes this
        // the active view.
        if (CFrameWnd* frame = GetParentFrame()) {
            if (CMDIChildWnd* child = dynamic_cast<CMDIChildWnd*>(frame))
                child->MDIActivate();
            frame->SetActiveView(this);
        }
        return TRUE;
    }
    case WM_DESTROY:
        // The frame drops this view as active before the window goes, so it keeps no pointer to
        // it.
        if (CFrameWnd* frame = GetParentFrame())
            if (frame->GetActiveView() == this)
                frame->SetActiveView(nullptr, FALSE);
        *result = Default();
        return TRUE;
    default:
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}

void CView::PostNcDestroy() {
    // The document forgets the view before the view goes.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    CWnd::PostNcDestroy();
}

// --- CFormView -------------------------------------------------------------------------------

BOOL CFormView::Create(CWnd* parent, UINT id, CCreateContext* context) {
    if (!CreateDialogWindow(this, m_nIDTemplate, parent ? parent->m_hWnd : nullptr))
        return FALSE;
    m_bAutoDelete = TRUE;
    // The dialog window is created without the child ID, so the ID is set afterwards.
    SetWindowLongPtrW(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id));
    RECT rc;
    GetClientRect(&rc);
    // The client size straight after creation is the template's size, kept for ResizeParentToFit.
    m_sizeTemplate = {rc.right - rc.left, rc.bottom - rc.top};
    ShowWindow(SW_SHOWNOACTIVATE);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return TRUE;
}

BOOL CFormView::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // The result is TRUE whatever DoDataExchange does.
    return TRUE;
}

void CFormView::OnInitialUpdate() {
    // FALSE loads the controls from the members before the base hook runs.
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

void CFormView::ResizeParentToFit(BOOL shrinkOnly) {
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    RECT client, window;
    frame->GetClientRect(&client);
    frame->GetWindowRect(&window);
    int cx = m_sizeTemplate.cx, cy = m_sizeTemplate.cy;
    int curW = client.right - client.left, curH = client.bottom - client.top;
    if (shrinkOnly) {
        if (cx > curW)
            cx = curW;
        if (cy > curH)
            cy = curH;
    }
    // Example: a 300x200 frame with a 280x160 client and a 400x100 template; shrinking only, cx is
    // cut to 280, so the frame becomes 300x140. Without shrinkOnly it becomes 420x140.
    int width = (window.right - window.left) - curW + cx;
    int height = (window.bottom - window.top) - curH + cy;
    frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages for a live window are considered.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    // Dialog navigation takes nearly every key: the frames' accelerators come first, from
    // the nearest frame out.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(msg))
            return TRUE;
    // Alt keys are left to the menu bar.
    if (msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP || msg->message == WM_SYSCHAR)
        return FALSE;
    // IsDialogMessageW handles Tab, arrow keys and Enter among the form's controls, and consumes
    // the message when it does.
    return IsDialogMessageW(m_hWnd, msg);
}

BOOL CFormView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Returning FALSE from WM_INITDIALOG tells the dialog manager not to set the focus itself.
    if (msg == WM_INITDIALOG) {
        *result = FALSE;
        return TRUE;
    }
    return CView::OnWndMsg(msg, wParam, lParam, result);
}
