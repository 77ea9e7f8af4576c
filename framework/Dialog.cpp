/*
 * Creates framework dialogs from dialog resources and runs the modal ones. CreateDialogWindow
 * splits class-id controls out of the template, publishes them with SetPendingTemplateControls,
 * and hands the window object to the first dialog message through a thread-local pointer.
 * FirstMessageProc then subclasses the new window, creates the template controls and forwards
 * WM_INITDIALOG to the object. DoModal disables the owner and runs its own message loop until
 * EndDialog sets m_bEndModal, whereas EndDialog only hides a modeless dialog.
 */
#include "framework/Dialog.h"

#include <vector>

#include "framework/ControlSite.h"
#include "framework/DialogTemplate.h"
#include "framework/Resource.h"
#include "framework/WinApp.h"

namespace {

// Thread-local so that dialogs created on different threads do not take each other's object. It is
// set just before CreateDialogIndirectParamW and cleared right after, even when no message claimed
// it.
thread_local CWnd* t_pDlgInit = nullptr;

// Every dialog of the framework runs this procedure only until its object subclasses it.
INT_PTR CALLBACK FirstMessageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Once the window is subclassed, or when no object is waiting, it returns FALSE and leaves the
    // message to the dialog manager.
    if (CWnd::FromHandlePermanent(hwnd) || !t_pDlgInit)
        return FALSE;
    // The pointer is cleared before subclassing, so a dialog created from inside the object's
    // handlers does not claim it.
    CWnd* wnd = t_pDlgInit;
    t_pDlgInit = nullptr;
    wnd->SubclassWindow(hwnd);
    if (msg == WM_INITDIALOG) {
        // If the class-id controls cannot be created, OnInitDialog is never reached.
        if (!CreateTemplateControls(wnd))
            return FALSE;
        // TRUE is the default WM_INITDIALOG answer, which lets the dialog manager set the initial
        // focus.
        LRESULT result = TRUE;
        if (wnd->OnWndMsg(msg, wParam, lParam, &result))
            return result;
        return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL CreateDialogWindow(CWnd* wnd, UINT templateId, HWND parent) {
    HINSTANCE inst = GetResourceHandle();
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW(templateId), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    HGLOBAL loaded = res ? LoadResource(inst, res) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return FALSE;
    // The dialog manager cannot create controls named by class identifier: they are split off
    // and hosted by the window's control container.
    std::vector<uint8_t> stripped;
    std::vector<CDialogClassIdControl> controls;
    const DLGTEMPLATE* dlgTemplate = static_cast<const DLGTEMPLATE*>(data);
    // The stripped copy is used only when the split succeeds and finds controls; otherwise the
    // resource is passed unchanged.
    if (SplitClassIdControls(data, SizeofResource(inst, res), &stripped, &controls) && !controls.empty())
        dlgTemplate = reinterpret_cast<const DLGTEMPLATE*>(stripped.data());
    if (!controls.empty() && !EnableControlContainer())
        return FALSE;

    CDialog* dialog = dynamic_cast<CDialog*>(wnd);
    if (dialog)
        dialog->m_bCreateFailed = FALSE;
    // Points at the local vector, and is reset before the vector goes out of scope.
    SetPendingTemplateControls(&controls);
    t_pDlgInit = wnd;
    HWND hwnd = CreateDialogIndirectParamW(inst, dlgTemplate, parent, FirstMessageProc, 0);
    t_pDlgInit = nullptr;
    // Creation fails if it returned no window, the object never subclassed it, a handler set
    // m_bCreateFailed, or the template controls reported a failure.
    BOOL failed =
        !hwnd || !wnd->m_hWnd || (dialog && dialog->m_bCreateFailed) || FAILED(PendingTemplateControlsResult());
    SetPendingTemplateControls(nullptr);
    if (!failed)
        return TRUE;
    // A subclassed window is destroyed through its object so the object's own teardown runs;
    // otherwise the raw handle is destroyed.
    if (wnd->m_hWnd)
        wnd->DestroyWindow();
    else if (hwnd)
        DestroyWindow(hwnd);
    return FALSE;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A control that is already attached is left alone, so repeated exchanges do not subclass
    // twice.
    if (control.m_hWnd || !dx || !dx->m_pDlgWnd)
        return;
    HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (item)
        control.SubclassWindow(item);
    if (COleControlContainer* container = dx->m_pDlgWnd->m_pCtrlCont)
        control.m_pCtrlSite = container->Find(static_cast<UINT>(id));
}

CDialog::~CDialog() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    // m_bModal stays FALSE, so EndDialog hides this dialog instead of ending a loop.
    m_bModal = FALSE;
    // Without a parent the dialog belongs to the main window.
    if (!parent && GetApp() && GetApp()->m_pMainWnd && GetApp()->m_pMainWnd != this)
        parent = GetApp()->m_pMainWnd;
    return CreateDialogWindow(this, templateId, parent ? parent->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner && GetApp() && GetApp()->m_pMainWnd && GetApp()->m_pMainWnd != this)
        owner = GetApp()->m_pMainWnd->m_hWnd;
    // Climbs from a child window to its top-level ancestor, which becomes the owner that is
    // disabled.
    while (owner && (GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    // The owner is re-enabled only if it was enabled here, so an owner already disabled by an
    // outer modal dialog stays disabled.
    BOOL ownerEnabled = owner && ::IsWindowEnabled(owner);

    m_bModal = TRUE;
    m_bEndModal = FALSE;
    m_nModalResult = -1;
    if (!CreateDialogWindow(this, m_nIDTemplate, owner)) {
        m_bModal = FALSE;
        return -1;
    }
    if (ownerEnabled)
        ::EnableWindow(owner, FALSE);
    // The dialog is shown only if the template left it hidden and EndDialog was not already called
    // during initialisation.
    if (!m_bEndModal && !(GetStyle() & WS_VISIBLE))
        ShowWindow(SW_SHOWNORMAL);

    MSG msg;
    BOOL idle = TRUE;
    while (!m_bEndModal && m_hWnd) {
        // OnKickIdle runs once each time the queue empties. It runs again only after a message
        // other than this dialog's own WM_TIMER, so a dialog timer does not keep idle work going.
        if (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            OnKickIdle();
            idle = FALSE;
            continue;
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // Posts WM_QUIT again so that the enclosing loop also sees it and ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!GetApp() || !GetApp()->PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (msg.message != WM_TIMER || msg.hwnd != m_hWnd)
            idle = TRUE;
    }
    if (ownerEnabled)
        ::EnableWindow(owner, TRUE);
    // Activation goes back to the owner before the dialog is destroyed.
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    if (m_hWnd)
        DestroyWindow();
    m_bModal = FALSE;
    // This is -1 when the loop ended without EndDialog, for example on WM_QUIT.
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_bModal)
        m_bEndModal = TRUE;
    else if (m_hWnd)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnKickIdle() {
    SendMessage(WM_KICKIDLE, 0, 0);
}

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDialog::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    if (code == CN_COMMAND && id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (code == CN_COMMAND && id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    if (code == CN_QUERY_HANDLER && (id == IDOK || id == IDCANCEL))
        return TRUE;
    return CWnd::OnCommandTable(id, code, ui);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages reach IsDialogMessageW, which handles Tab and Enter navigation.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hWnd)
        return IsDialogMessageW(m_hWnd, msg);
    return FALSE;
}
