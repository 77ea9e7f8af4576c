/*
 * Starts the tool in a fixed order: sockets, control container, the single document template
 * (document, child frame and view), the main frame, then the command line. The command table
 * routes new, open, remote power-on and about to handlers here before the base class sees them.
 * Opening by path, whether from the Open command or through OpenDocumentFile, goes through
 * OpenConnectionList, and each file command raises the main window afterwards.
 */
#include "integrated/NerixApp.h"

#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "integrated/ChildFrame.h"
#include "integrated/MainFrame.h"
#include "integrated/NerixDoc.h"
#include "integrated/NerixView.h"
#include "integrated/PallitDlg.h"
#include "resources/integrated/resource.h"

BOOL CNerixApp::InitInstance() {
    // Without sockets nothing can connect, so start-up stops after a message.
    if (!SocketInit()) {
        AppMessageBox(IDS_SOCKETS_INIT_FAILED, MB_OK, 0);
        return FALSE;
    }
    EnableControlContainer();
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);

    // OpenConnectionList takes the first template, which is this one.
    AddDocTemplate(new CDocTemplate(
        IDR_PALLITTYPE, [] { return static_cast<CDocument*>(new CNerixDoc); },
        [] { return static_cast<CFrameWnd*>(new CChildFrame); }, [] { return static_cast<CView*>(new CNerixView); }));

    CMainFrame* mainFrame = new CMainFrame;
    if (!mainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        // The frame never got a window to own it, so it is deleted here.
        delete mainFrame;
        return FALSE;
    }
    m_pMainWnd = mainFrame;

    // The frame shows first; the first connection (or the list the command line names), whose
    // control loads the component, opens in it right after.
    mainFrame->ShowWindow(m_nCmdShow);
    mainFrame->UpdateWindow();

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // A false result from the command line's processing ends the start.
    return ProcessShellCommand(cmdInfo) ? TRUE : FALSE;
}

BOOL CNerixApp::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    static const CommandEntry<CNerixApp> table[] = {
        Command(ID_FILE_NEW, &CNerixApp::OnFileNew),
        Command(ID_FILE_OPEN, &CNerixApp::OnFileOpen),
        Command(ID_REMOTE_POWER_ON, &CNerixApp::OnRemotePowerOn),
        Command(ID_APP_ABOUT, &CNerixApp::OnAppAbout),
    };
    // Commands the application's table does not match fall through to the base class.
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    return CWinApp::OnCommandTable(id, code, ui);
}

void CNerixApp::BringMainToFront() {
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SetForegroundWindow();
}

void CNerixApp::OnFileNew() {
    CWinApp::OnFileNew();
    BringMainToFront();
}

void CNerixApp::OnFileOpen() {
    OpenConnectionList("", TRUE);
    BringMainToFront();
}

CDocument* CNerixApp::OpenDocumentFile(const char* path) {
    // A path arrives here, so the list is opened without prompting.
    CDocument* doc = OpenConnectionList(path, FALSE);
    BringMainToFront();
    return doc;
}

void CNerixApp::OnRemotePowerOn() {
    // Reached only when no view is active: an invisible holder of a viewer control does it.
    CPallitDlg dlg;
    if (dlg.Create(IDD_NERIX_FORM, nullptr))
        dlg.m_ctrl.RemotePowerOn();
    // Create can fail after a window exists, so any window is destroyed before dlg leaves scope.
    if (dlg.m_hWnd)
        dlg.DestroyWindow();
    BringMainToFront();
}
