/*
 * Builds the test program's application object and the document it opens. The constructor sets the
 * name and show state, and InitInstance then registers one document template whose factories make
 * TestDoc, TestChild and TestView, loads the TestMain frame, runs the command line and shows the
 * frame. The destructor destroys that frame and pumps messages. RoutingProbe's static members are
 * defined here, so each level's OnCommandTable reads the same handler set.
 */
#include "TestApp.h"

std::set<std::string> RoutingProbe::handlers;
std::string RoutingProbe::ranBy;

// The existence check comes first and && short-circuits, so the base class is never asked to open
// a path that is not there.
BOOL TestDoc::OnOpenDocument(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && CDocument::OnOpenDocument(path);
}

TestApp::TestApp() {
    m_strAppName = "FrameworkTest";
    m_nCmdShow = SW_SHOWNORMAL;
}

TestApp::~TestApp() {
    // The check covers a frame whose window is already gone; the pump then lets the destroy
    // messages run before the application object goes.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->DestroyWindow();
    PumpMessages();
}

BOOL TestApp::InitInstance() {
    SetRegistryKey("NerixFrameworkTest");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CDocTemplate(
        IDR_TESTDOC, [] { return static_cast<CDocument*>(new TestDoc); },
        [] { return static_cast<CFrameWnd*>(new TestChild); }, [] { return static_cast<CView*>(new TestView); }));
    TestMain* frame = new TestMain;
    if (!frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr)) {
        // m_pMainWnd is not set yet, so nothing else would delete this frame.
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info))
        return FALSE;
    frame->ShowWindow(SW_SHOW);
    return TRUE;
}

std::set<std::string> TestApp::ChildTitles() const {
    std::set<std::string> titles;
    // Main() casts m_pMainWnd, so this relies on InitInstance having set the main frame.
    for (CMDIChildWnd* child : Main()->GetChildFrames())
        titles.insert(child->GetWindowText().Str());
    return titles;
}
