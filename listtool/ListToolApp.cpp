#include "listtool/ListToolApp.h"

#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "listtool/ListToolDlg.h"
#include "resources/listtool/resource.h"

BOOL CListToolApp::InitInstance() {
    if (!SocketInit()) {
        AppMessageBox(IDS_SOCKETS_INIT_FAILED, MB_OK, 0);
        return FALSE;
    }
    EnableControlContainer();

    CListToolDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    if (dlg.m_hWnd)
        dlg.DestroyWindow();
    // The dialog lives on this stack frame only.
    m_pMainWnd = nullptr;
    return FALSE;
}

BOOL CListToolApp::PreTranslateMessage(MSG* msg) {
    return CWinApp::PreTranslateMessage(msg);
}

void CListToolApp::WinHelp(DWORD_PTR, UINT) {}

BOOL CListToolApp::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    static const CommandEntry<CListToolApp> table[] = {
        Command(ID_HELP, &CListToolApp::OnHelp),
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    return CWinApp::OnCommandTable(id, code, ui);
}

// The framework's default help: the application's help entry point, which shows nothing here.
void CListToolApp::OnHelp() {
    WinHelp(0, HELP_CONTEXT);
}
