// The connection window's view: its viewer control, command forwarding, status events.
#include <gtest/gtest.h>

#include "NerixTestSupport.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"
#include "framework/Document.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "integrated/ConnectionFile.h"
#include "integrated/MainFrame.h"
#include "integrated/NerixDoc.h"
#include "integrated/NerixView.h"
#include "resources/integrated/resource.h"

namespace {

// The fixture starts the tool, takes the active view and requires its control to be hosted. It
// makes the control's dialogs answer Cancel. It then records the journal prefix of that control,
// so that Calls() returns only this control's entries.
class NerixViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteNerixSettings();
        ASSERT_TRUE(m_nerix.Start());
        m_main = static_cast<CMainFrame*>(m_nerix.Main());
        m_view = ActiveView();
        ASSERT_NE(nullptr, m_view);
        // The streamed text is printed when the control site is missing.
        ASSERT_NE(nullptr, m_view->m_ctrl.m_pCtrlSite) << "is Nerix.ocx registered?";
        // The control's own dialogs answer Cancel without showing.
        NerixHook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog")("*", nullptr);
        // Each control has its own prefix in the shared journal. A second view's control gets a
        // different one, as the record test checks.
        m_prefix = ViewerPrefix(m_view->m_ctrl.m_hWnd);
    }
    void TearDown() override {
        // The reset hook is called only when the lookup returns something usable, so a missing
        // hook does not stop teardown.
        if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
            reset();
        DeleteNerixSettings();
    }
    CNerixView* ActiveView() const {
        CMDIChildWnd* child = m_main->MDIGetActive();
        // This is null when no child is active, for example after the last child closed. The
        // dynamic_cast also gives null when the active view is of another class.
        return child ? dynamic_cast<CNerixView*>(child->GetActiveView()) : nullptr;
    }
    void Fire(long code) {
        // Makes the viewer control raise a status event with the given code, as if the connection
        // state had changed.
        NerixHook<PFN_NerixHookFireStatus>("NerixHookFireStatus")(NERIX_KIND_VIEWER, m_view->m_ctrl.m_hWnd, code, 0);
    }
    // Sets the text the control returns when it is asked for RemoteName. The view reads that text
    // when a connection is reported.
    void SetRemoteName(const char* name) {
        NerixHook<PFN_NerixHookSetResultText>("NerixHookSetResultText")(NERIX_KIND_VIEWER, m_view->m_ctrl.m_hWnd,
                                                                        "RemoteName", name);
    }
    std::vector<std::string> Calls() const { return JournalCallsOf(m_prefix.c_str()); }
    // Commands go to the main frame, which routes them to the active view. SendMessage returns
    // only after the handler has run, so the journal is complete when Command returns.
    void Command(UINT id) { m_main->SendMessage(WM_COMMAND, id); }
    std::string DocTitle() const { return m_view->GetDocument()->GetTitle().Str(); }

    CNerixAppFixture m_nerix;
    CMainFrame* m_main = nullptr;
    CNerixView* m_view = nullptr;
    std::string m_prefix;
};

} // namespace

TEST_F(NerixViewTest, TheFormHostsAnInitialisedViewerAndTheWindowFitsIt) {
    // Creating the view makes exactly one call on the control.
    EXPECT_EQ((std::vector<std::string>{"Initialize(FALSE)"}), Calls());
    EXPECT_EQ(static_cast<int>(IDC_VIEWER), m_view->m_ctrl.GetDlgCtrlID());
    RECT form, frameClient;
    m_view->GetClientRect(&form);
    // Only the right and bottom edges are compared, because both client rectangles start at 0,0.
    GetClientRect(m_view->GetParentFrame()->m_hWnd, &frameClient);
    EXPECT_EQ(form.right, frameClient.right);
    EXPECT_EQ(form.bottom, frameClient.bottom);
}

TEST_F(NerixViewTest, CommandsReachTheControlOnlyInTheRightState) {
    ClearJournal();
    // Not connected: save, disconnect and information do nothing.
    Command(ID_PALLIT_SAVE);
    Command(ID_PALLIT_DISCONNECT);
    Command(ID_PALLIT_INFORMATION);
    EXPECT_TRUE(Calls().empty());
    // While not connected, the connect command passes TRUE and the no-prompt variant passes FALSE.
    // Remote power-on is forwarded in both states.
    Command(ID_PALLIT_CONNECT);
    Command(ID_PALLIT_CONNECT_NOPROMPT);
    Command(ID_REMOTE_POWER_ON);
    EXPECT_EQ((std::vector<std::string>{"Connect(TRUE)", "Connect(FALSE)", "RemotePowerOn()"}), Calls());

    // The connected flag is set by the status event, not by the connect command.
    Fire(NXVIEWER_CONNECTED);
    EXPECT_EQ(1, m_view->m_bConnected);
    ClearJournal();
    Command(ID_PALLIT_CONNECT);
    Command(ID_PALLIT_CONNECT_NOPROMPT);
    EXPECT_TRUE(Calls().empty());
    // Save is forwarded with an empty file name and TRUE. Power-on still goes through while
    // connected.
    Command(ID_PALLIT_SAVE);
    Command(ID_PALLIT_INFORMATION);
    Command(ID_REMOTE_POWER_ON);
    Command(ID_PALLIT_DISCONNECT);
    EXPECT_EQ(
        (std::vector<std::string>{"SaveConnection(\"\",TRUE)", "ShowInformation()", "RemotePowerOn()", "Disconnect()"}),
        Calls());
}

TEST_F(NerixViewTest, AConnectionRetitlesTheDocumentAndADisconnectionRestoresIt) {
    // The title is the remote name with a leading space. That is why the main title shows two
    // spaces after the dash.
    SetRemoteName("PC-A");
    Fire(NXVIEWER_CONNECTED);
    EXPECT_EQ(" PC-A", DocTitle());
    EXPECT_EQ("Nerix 統合ツール -  PC-A", m_nerix.MainTitle());
    EXPECT_EQ(" PC-A", m_view->GetParentFrame()->GetWindowText().Str());
    Fire(NXVIEWER_DISCONNECTED);
    EXPECT_EQ("Pallit1", DocTitle());
    EXPECT_EQ(0, m_view->m_bConnected);

    // Two connections in a row: the disconnection restores the first connection's title.
    Fire(NXVIEWER_CONNECTED);
    // Only one earlier title is kept, and each connection overwrites it. The connection at the
    // line above saved Pallit1 and showed " PC-A". This one saves " PC-A" and shows " PC-B", so
    // the disconnection returns to " PC-A" and not to Pallit1.
    SetRemoteName("PC-B");
    Fire(NXVIEWER_CONNECTED);
    EXPECT_EQ(" PC-B", DocTitle());
    Fire(NXVIEWER_DISCONNECTED);
    EXPECT_EQ(" PC-A", DocTitle());

    // The end of a connection keeps the title; other codes change nothing.
    Fire(NXVIEWER_CONNECTED);
    // An unknown code leaves the connected flag as it is.
    Fire(0x1234);
    EXPECT_EQ(1, m_view->m_bConnected);
    // ENDED clears the flag like DISCONNECTED does, but it leaves the title unchanged.
    Fire(NXVIEWER_ENDED);
    EXPECT_EQ(0, m_view->m_bConnected);
    EXPECT_EQ(" PC-B", DocTitle());
}

TEST_F(NerixViewTest, ADoubleClickOnTheControlRunsItsDoubleClickAction) {
    ClearJournal();
    NerixHook<PFN_NerixHookFireDblClick>("NerixHookFireDblClick")(NERIX_KIND_VIEWER, m_view->m_ctrl.m_hWnd);
    EXPECT_EQ((std::vector<std::string>{"DoubleClickAction()"}), Calls());
}

TEST_F(NerixViewTest, RecordsGoToTheFirstViewOfADocument) {
    // The new window shows the same document in a second frame, with a control of its own.
    Command(ID_WINDOW_NEW);
    PumpMessages();
    CNerixView* second = ActiveView();
    ASSERT_NE(m_view, second);
    ASSERT_NE(nullptr, second->m_ctrl.m_pCtrlSite);
    EXPECT_NE(m_view->m_ctrl.m_hWnd, second->m_ctrl.m_hWnd);
    ClearJournal();
    CNerixDoc* doc = static_cast<CNerixDoc*>(m_view->GetDocument());
    // The last number reaches the control as the string "2". The third argument does not appear in
    // the logged call.
    EXPECT_TRUE(doc->OpenRecord("pc01", "secret", 1, 2));
    EXPECT_EQ((std::vector<std::string>{"OpenConnection(\"pc01\",\"secret\",\"2\",TRUE)"}), Calls());
    // The second view's journal stays empty, so records go to the document's first view only.
    EXPECT_TRUE(JournalCallsOf(ViewerPrefix(second->m_ctrl.m_hWnd).c_str()).empty());
    // A host the control refuses.
    NerixHook<PFN_NerixHookRefuseHost>("NerixHookRefuseHost")("bad-host");
    // When the control refuses the host, OpenRecord returns false.
    EXPECT_FALSE(doc->OpenRecord("bad-host", "", 0, 3));
}

TEST_F(NerixViewTest, RemotePowerOnWithoutADocumentUsesAnInvisibleControlAndLeavesNothing) {
    // Closing the only child leaves no viewer control, which the count below confirms.
    m_main->MDIGetActive()->SendMessage(WM_CLOSE);
    PumpMessages();
    auto count = NerixHook<PFN_NerixHookControlCount>("NerixHookControlCount");
    EXPECT_EQ(0, count(NERIX_KIND_VIEWER));
    ClearJournal();
    Command(ID_REMOTE_POWER_ON);
    PumpMessages();
    // There is no view, and so no prefix, so the unfiltered journal is read. The power-on call
    // must be its last entry.
    std::vector<std::string> calls = JournalCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(std::string::npos, calls.back().find("RemotePowerOn()"));
    // The count is back to zero, so the control made for the command has been destroyed again.
    EXPECT_EQ(0, count(NERIX_KIND_VIEWER));
    EXPECT_EQ(nullptr, m_main->MDIGetActive());
    EXPECT_EQ(m_main->m_hWnd, GetForegroundWindow());
}

TEST_F(NerixViewTest, AConnectionSavedByTheViewerReadsBackOnThisPc) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process id in the name keeps test runs that happen at the same time from sharing one
    // file.
    CString path = Narrow(dir) + "nerix-saved-" + std::to_string(GetCurrentProcessId()).c_str() + ".nxp";
    // A host outside ASCII: the plain form.
    ASSERT_TRUE(m_view->OpenRecord("pc-表01", "pass word", 1, 2));
    // The dialog hook answers the control's Save dialog with this path, so saving writes there
    // without any window being shown.
    NerixHook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog")("Save", path);
    // Save is ignored while not connected, as the command test shows, so a connection is reported
    // first.
    Fire(NXVIEWER_CONNECTED);
    Command(ID_PALLIT_SAVE);

    CConnectionFile file;
    file.UseFile(path, 1);
    CString host, password;
    int transport = -1, quality = -1;
    ASSERT_TRUE(file.ReadRecord(host, password, transport, quality));
    EXPECT_EQ(CString("pc-表01"), host);
    EXPECT_EQ(CString("pass word"), password);
    EXPECT_EQ(1, transport);
    EXPECT_EQ(2, quality);
    file.CloseFile();

    // An ASCII connection is stored scrambled for this PC: no secret in clear text, and a
    // comma in it is no field separator.
    ASSERT_TRUE(m_view->OpenRecord("pc02", "se,cret", 0, 0));
    // The dialog hook still answers Save with the same path.
    Command(ID_PALLIT_SAVE);
    CConnectionFile again;
    again.UseFile(path, 1);
    ASSERT_TRUE(again.ReadRecord(host, password, transport, quality));
    EXPECT_EQ(CString("se,cret"), password);
    again.CloseFile();
    // The raw bytes are searched for the part of the password after the comma. The buffer keeps
    // its last byte zero, so strstr stops inside it.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[512] = {};
    DWORD read = 0;
    ReadFile(h, bytes, sizeof(bytes) - 1, &read, nullptr);
    CloseHandle(h);
    EXPECT_EQ(nullptr, strstr(bytes, "cret"));
    DeleteFileA(path);
}
