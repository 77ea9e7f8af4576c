// CListToolDlg: the list tool's main dialog (template 102): the list control below a toolbar,
// the caption as status line, full screen with a floating toolbar.
#pragma once
#include "controls/PallitList.h"
#include "framework/Dialog.h"
#include "listtool/DialogToolBar.h"
#include "listtool/FloatingToolBar.h"

class CListToolDlg : public CDialog {
public:
    CListToolDlg();

    // Timer 1 (once) opens the list named on the command line.
    static constexpr UINT_PTR kOpenTimer = 1;
    static constexpr UINT kOpenElapse = 1000;
    // Height of the toolbar above the list control, pixels.
    static constexpr int kToolBarHeight = 24;

    BOOL OnInitDialog() override;
    // Enter and Esc do nothing here: only closing the window ends the program.
    void OnOK() override {}
    void OnCancel() override {}
    // The dialog's keys (the Alt keys the tooltips name) before its navigation.
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;
    BOOL OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) override;

    // The caption from m_strItemName and m_strStatus.
    void UpdateTitle();
    // Item name, item buttons and count buttons from the list control's current state.
    void RefreshItemState();
    // Switches the window to or from full screen as the list control's state says.
    void ApplyFullScreen();

    // The tooltip text of a toolbar command, or null (button 9 has none).
    static const char* ToolTipText(UINT id);
    // The file name the save command proposes for an item name.
    static CString DefaultSaveName(const CString& itemName);
    // The argument of a command line of the form "<program path>" <argument>: upper case,
    // trimmed; empty when the program's file name does not occur or nothing follows it.
    static CString ParseOpenPath(const char* commandLine, const char* programPath);

    BOOL m_bWasZoomed = FALSE;
    RECT m_rcNormal = {0, 0, 0, 0};
    CDialogToolBar m_wndToolBar;
    CFloatingToolBar m_wndFloatingBar;
    CString m_strOpenPath;
    CString m_strItemName;
    CString m_strStatus;
    CPallitList m_list;
    HICON m_hIcon = nullptr;   // a shared resource icon: never destroyed
    HACCEL m_hAccel = nullptr; // a resource table: never destroyed

protected:
    // Where the command line is read from (tests give their own).
    virtual CString GetProcessCommandLine() const;
    virtual CString GetProgramPath() const;

private:
    void ParseCommandLine();
    void SetInitialButtonStates();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnSysCommand(WPARAM command);
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show);
    void OnStatusChanged(DISPPARAMS* params);
    void OnDblClick(DISPPARAMS* params);
    void ShowStatusOf(long code, long parameter);
    void RefreshAutoScroll();

    // Toolbar commands.
    void OnConnect();
    void OnConnectAll();
    void OnDisconnect();
    void OnDisconnectAll();
    void OnDeleteItem();
    void OnDeleteAll();
    void OnRemoteControl();
    void OnInformation();
    void OnRemotePowerOn();
    void OnOpenList();
    void OnSaveItem();
    void OnSaveAll();
    void OnAutoScroll();
    void OnFullScreen();
    void OnAbout();
    void OnHelp();
};
