/*
 * Runs the application object inside a test and reads back its window titles, per-user settings
 * key and component journal. Start runs InitInstance with the given command line, then pumps
 * messages so the new windows finish starting up. The destructor destroys any main window that
 * still exists and pumps again so its destruction completes. Journal lines are filtered by a
 * control's prefix, which ViewerPrefix gives, or an empty string when the component lacks its
 * serial hook.
 */
#include "NerixTestSupport.h"

#include "component/NerixHooks.h"
#include "framework/TextCodec.h"

CNerixAppFixture::CNerixAppFixture() {
    m_app.InitApplicationName();
}

CNerixAppFixture::~CNerixAppFixture() {
    if (m_app.m_pMainWnd && m_app.m_pMainWnd->m_hWnd)
        m_app.m_pMainWnd->DestroyWindow();
    PumpMessages();
}

BOOL CNerixAppFixture::Start(const char* commandLine) {
    m_app.m_lpCmdLine = commandLine;
    m_app.m_nCmdShow = SW_SHOWNORMAL;
    BOOL ok = m_app.InitInstance();
    PumpMessages();
    return ok;
}

std::set<std::string> CNerixAppFixture::ChildTitles() const {
    std::set<std::string> titles;
    if (Main())
        for (CMDIChildWnd* child : Main()->GetChildFrames())
            titles.insert(child->GetWindowText().Str());
    return titles;
}

std::string CNerixAppFixture::MainTitle() const {
    return Main() ? Main()->GetWindowText().Str() : std::string();
}

void DeleteNerixSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER,
                   Widen("Software\\Local AppWizard-Generated Applications\\Nerix7.0 統合ツール").c_str());
}

std::vector<std::string> JournalCallsOf(const char* prefix) {
    std::vector<std::string> calls;
    std::string head = std::string(prefix) + " ";
    // Keeps only the lines that begin with the prefix followed by a space, and strips that head
    // from each.
    for (const std::string& line : JournalCalls())
        if (line.compare(0, head.size(), head) == 0)
            calls.push_back(line.substr(head.size()));
    return calls;
}

std::string ViewerPrefix(HWND controlWindow) {
    auto serial = NerixHook<PFN_NerixHookControlSerial>("NerixHookControlSerial");
    return serial ? "Viewer#" + std::to_string(serial(NERIX_KIND_VIEWER, controlWindow)) : std::string();
}
