// The framework's program skeleton: documents and frames, command routing, recent files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApp.h"
#include "framework/DocManager.h"
#include "framework/DocTemplate.h"
#include "framework/RecentFileList.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"

namespace {

class FrameworkApp : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry key is removed before and after each test so saved recent-file lists do not
        // carry over between runs.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NerixFrameworkTest");
        RoutingProbe::handlers.clear();
        RoutingProbe::ranBy.clear();
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // One directory per process under the temp path keeps concurrent runs apart.
        m_dir = Narrow(tmp) + "nerix-fw-" + std::to_string(GetCurrentProcessId()).c_str();
        // Failure because the directory already exists is ignored.
        CreateDirectoryA(m_dir, nullptr);
    }
    void TearDown() override {
        for (const CString& f : m_files)
            DeleteFileA(f);
        RemoveDirectoryA(m_dir);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NerixFrameworkTest");
    }
    CString MakeFile(const char* name) {
        CString path = m_dir + "\\" + name;
        // Creates or truncates an empty file; the handle is closed at once and the path recorded
        // for TearDown to delete.
        HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(h);
        m_files.push_back(path);
        return path;
    }
    CString m_dir;
    std::vector<CString> m_files;
};

std::string Title(HWND hwnd) {
    // Only windows the framework attached permanently yield a title; any other handle gives an
    // empty string.
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    return wnd ? wnd->GetWindowText().Str() : std::string();
}

std::vector<std::string> MenuTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[512] = {};
        // Reads item text by position into a 512-character buffer.
        GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
        texts.push_back(Narrow(text).Str());
    }
    return texts;
}

} // namespace

TEST_F(FrameworkApp, StartsWithOneUntitledDocumentAndNewAddsAnother) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Doc1"}), app.ChildTitles());
    // The main frame's caption carries the active document's title.
    EXPECT_EQ("Test Frame - Doc1", Title(app.Main()->m_hWnd));

    app.Main()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    // SendMessage runs the command at once; pumping lets posted follow-ups such as activation
    // finish before titles are read.
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Doc1", "Doc2"}), app.ChildTitles());
    EXPECT_EQ("Test Frame - Doc2", Title(app.Main()->m_hWnd));
}

TEST_F(FrameworkApp, CommandsReachTheFirstHandlerFromViewToApplication) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    PumpMessages();
    struct Case {
        std::set<std::string> handlers;
        std::string expected;
    };
    // Each row drops the innermost handler, so the command must run at the first remaining level;
    // with no handler nothing runs and ranBy stays empty.
    const Case cases[] = {
        {{"view", "doc", "child", "main", "app"}, "view"},
        {{"doc", "child", "main", "app"}, "doc"},
        {{"child", "main", "app"}, "child"},
        {{"main", "app"}, "main"},
        {{"app"}, "app"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RoutingProbe::handlers = c.handlers;
        RoutingProbe::ranBy.clear();
        app.Main()->SendMessage(WM_COMMAND, ID_TEST_ROUTED);
        EXPECT_EQ(c.expected, RoutingProbe::ranBy);

        // A menu item of the command is enabled exactly when somebody handles it.
        CCmdUI ui;
        ui.m_nID = ID_TEST_ROUTED;
        ui.DoUpdate(app.Main(), TRUE);
        EXPECT_EQ(!c.expected.empty(), ui.m_bEnabled != FALSE);
    }
}

TEST_F(FrameworkApp, OpenByPathReusesTheDocumentOfThatPath) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    CString path = MakeFile("list-a.nxl");
    CDocument* first = app.OpenDocumentFile(path);
    ASSERT_NE(nullptr, first);
    // The document title is the file name without its directory.
    EXPECT_EQ(CString("list-a.nxl"), first->GetTitle());
    // Opening the same path again returns the same document and adds no frame.
    EXPECT_EQ(first, app.OpenDocumentFile(path));
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Doc1", "list-a.nxl"}), app.ChildTitles());
    // A missing file yields null and leaves the two frames as they were.
    EXPECT_EQ(nullptr, app.OpenDocumentFile(m_dir + "\\missing.nxl"));
    EXPECT_EQ(2u, app.ChildTitles().size());
}

TEST_F(FrameworkApp, RecentFilesSurviveARestartAndLoseAnEntryThatFailsToOpen) {
    CString a = MakeFile("a.nxl"), b = MakeFile("b.nxl");
    {
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(nullptr, app.OpenDocumentFile(a));
        ASSERT_NE(nullptr, app.OpenDocumentFile(b));
        // ExitInstance of the first instance saves its recent-file list, which the second instance
        // loads.
        app.ExitInstance();
    }
    // a is deleted between runs so that choosing it later fails to open.
    DeleteFileA(a);
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(2, app.m_pRecentFileList->GetCount());
    // The most recently opened file comes first, so b precedes a.
    EXPECT_EQ(b, (*app.m_pRecentFileList)[0]);
    EXPECT_EQ(a, (*app.m_pRecentFileList)[1]);

    // The File menu lists them in place of the placeholder item.
    HMENU file = GetSubMenu(GetMenu(app.Main()->m_hWnd), 0);
    // WM_INITMENUPOPUP makes the frame fill the recent-file items into the File menu.
    app.Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    std::vector<std::string> texts = MenuTexts(file);
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), ("&1 " + b).GetString()));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), ("&2 " + a).GetString()));

    // The second entry's file is gone: choosing it drops it from the list.
    app.Main()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(1, app.m_pRecentFileList->GetCount());
    EXPECT_EQ(b, (*app.m_pRecentFileList)[0]);
    app.ExitInstance();
    // After the second exit the saved profile holds only b; File2 is gone.
    EXPECT_EQ(b, app.GetProfileString("Recent File List", "File1"));
    EXPECT_EQ(CString(), app.GetProfileString("Recent File List", "File2"));
}

TEST_F(FrameworkApp, TheMenuFollowsTheActiveDocument) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    PumpMessages();
    // While a document is active the frame shows the template's shared menu; after its last frame
    // closes, the default menu and the bare caption return.
    HMENU docMenu = app.m_pDocManager->GetFirstTemplate()->m_hMenuShared;
    EXPECT_EQ(docMenu, GetMenu(app.Main()->m_hWnd));
    CMDIChildWnd* child = app.Main()->MDIGetActive();
    ASSERT_NE(nullptr, child);
    child->SendMessage(WM_CLOSE);
    PumpMessages();
    EXPECT_TRUE(app.ChildTitles().empty());
    EXPECT_EQ(app.Main()->m_hMenuDefault, GetMenu(app.Main()->m_hWnd));
    EXPECT_EQ("Test Frame", Title(app.Main()->m_hWnd));
}

TEST_F(FrameworkApp, ASecondWindowOnADocumentNumbersBothFrames) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // ID_WINDOW_NEW opens a second frame on the active document, and both captions gain ":1" and
    // ":2".
    app.Main()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Doc1:1", "Doc1:2"}), app.ChildTitles());
    // Closing one frame keeps the document; its remaining frame loses the number.
    app.Main()->MDIGetActive()->SendMessage(WM_CLOSE);
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Doc1"}), app.ChildTitles());
}
