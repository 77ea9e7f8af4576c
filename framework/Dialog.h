// Dialogs from templates, modal and modeless. A dialog window is subclassed by its object as
// soon as it exists, so every message (WM_INITDIALOG included) reaches WindowProc.
#pragma once
#include <windows.h>

#include "framework/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds the dialog item id to the object (first time only). For a hosted ActiveX control the
// object also gets the control's site, so its dispatch calls go to that control.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Sent to a modal dialog when its loop is idle (the toolbars refresh their buttons then).
    virtual void OnKickIdle();

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    // Set while WM_INITDIALOG could not create the template's controls.
    BOOL m_bCreateFailed = FALSE;

protected:
    BOOL m_bModal = FALSE;
    BOOL m_bEndModal = FALSE;
    int m_nModalResult = -1;
};

// Creates the window of a dialog-template resource for wnd, with the ActiveX controls named in
// the template hosted by wnd's control container. Returns FALSE (nothing left behind) when the
// template or one of its controls cannot be created.
BOOL CreateDialogWindow(CWnd* wnd, UINT templateId, HWND parent);

// The framework's message sent to windows of a modal loop when it is idle.
constexpr UINT WM_KICKIDLE = 0x036A;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
