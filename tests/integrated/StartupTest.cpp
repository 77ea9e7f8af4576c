// Start-up of the integrated tool.
#include <gtest/gtest.h>

#include <winsock2.h>

#include "NerixTestSupport.h"
#include "framework/Document.h"
#include "framework/RecentFileList.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"

namespace {

// Every test begins and ends with no stored settings. TearDown also removes the message-box and
// socket-startup hooks, so a test that installs them cannot leave them in place for the next one.
class NerixStartup : public ::testing::Test {
protected:
    void SetUp() override { DeleteNerixSettings(); }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        SetSocketStartupForTest(nullptr);
        DeleteNerixSettings();
    }
};

// These hold the last message box that RecordBox received. The socket test clears the text first,
// so an empty text afterwards means no box was shown.
std::string s_boxText;
std::string s_boxCaption;
UINT s_boxType = 0;

// Installed as the message-box hook, it stores the text, caption and style and answers IDOK at
// once, so no box is shown and nothing waits for a click.
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
    s_boxText = text;
    s_boxCaption = caption;
    s_boxType = type;
    return IDOK;
}

// A socket library that grants version 2.2 only.
int GrantTwoPointTwo(WORD, void* data) {
    // Only wVersion is written, and 0 is returned. The call itself succeeds, so the start-up
    // failure the test expects can come only from the granted version.
    static_cast<WSADATA*>(data)->wVersion = MAKEWORD(2, 2);
    return 0;
}

} // namespace

// Started with no arguments, the tool has exactly one child window, titled Pallit1. The main title
// is a fixed prefix followed by the active document's title.
TEST_F(NerixStartup, WithoutArgumentsOneUntitledConnectionIsOpenAndTheMainWindowInFront) {
    CNerixAppFixture nerix;
    ASSERT_TRUE(nerix.Start());
    EXPECT_EQ((std::set<std::string>{"Pallit1"}), nerix.ChildTitles());
    EXPECT_EQ("Nerix 統合ツール - Pallit1", nerix.MainTitle());
    EXPECT_TRUE(IsWindowVisible(nerix.Main()->m_hWnd));
    EXPECT_EQ(nerix.Main()->m_hWnd, GetForegroundWindow());
    EXPECT_EQ(CString("Nerix7.0 統合ツール"), nerix.m_app.m_strAppName);
}

TEST_F(NerixStartup, ASecondNewAddsPallit2AndKeepsPallit1) {
    CNerixAppFixture nerix;
    ASSERT_TRUE(nerix.Start());
    // The command is sent, so it runs synchronously. PumpMessages then lets any posted follow-ups
    // run before the titles are read. The main title follows the newest child, Pallit2.
    nerix.Main()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Pallit1", "Pallit2"}), nerix.ChildTitles());
    EXPECT_EQ("Nerix 統合ツール - Pallit2", nerix.MainTitle());
}

TEST_F(NerixStartup, ASocketLibraryThatDoesNotGrantVersion11EndsTheProgramWithAMessage) {
    SetMessageBoxHook(RecordBox);
    SetSocketStartupForTest(GrantTwoPointTwo);
    s_boxText.clear();
    CNerixAppFixture nerix;
    EXPECT_FALSE(nerix.Start());
    EXPECT_EQ("Windows ｿｹｯﾄの初期化に失敗しました。", s_boxText);
    // With both masks applied, the result equals MB_OK (zero) only when the box has just an OK
    // button and no icon. Other style bits, such as modality, are not checked.
    EXPECT_EQ(static_cast<UINT>(MB_OK), s_boxType & (MB_TYPEMASK | MB_ICONMASK));
    // A null main window shows that start-up stopped before any frame was created.
    EXPECT_EQ(nullptr, nerix.m_app.m_pMainWnd);
}

TEST_F(NerixStartup, TheRecentFileListLivesInTheSettingsKey) {
    CNerixAppFixture nerix;
    ASSERT_TRUE(nerix.Start());
    nerix.m_app.AddToRecentFileList("C:\\lists\\office.nxl");
    // ExitInstance runs before the registry is read, so the list is expected to be written on
    // exit.
    nerix.m_app.ExitInstance();
    // The size is four even though only one file was added.
    EXPECT_EQ(4, nerix.m_app.m_pRecentFileList->GetSize());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Local AppWizard-Generated Applications\\Nerix7.0 統合ツール\\Recent File List",
                            0, KEY_READ, &key));
    wchar_t value[MAX_PATH] = {};
    // RegQueryValueExW takes the buffer size in bytes. File1 is the first entry of the list.
    DWORD size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"File1", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_STREQ(L"C:\\lists\\office.nxl", value);
    RegCloseKey(key);
}
