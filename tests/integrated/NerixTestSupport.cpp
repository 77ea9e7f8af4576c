#include "NerixTestSupport.h"

#include "framework/TextCodec.h"

CNerixAppFixture::CNerixAppFixture() { m_app.InitApplicationName(); }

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

std::string CNerixAppFixture::MainTitle() const { return Main() ? Main()->GetWindowText().Str() : std::string(); }

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void DeleteNerixSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER,
                   Widen("Software\\Local AppWizard-Generated Applications\\Nerix7.0 統合ツール").c_str());
}
