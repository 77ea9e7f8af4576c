// The toolbar: each button's operation, tooltips, button states, the default save name.
#include <gtest/gtest.h>

#include <functional>

#include "ListToolTestSupport.h"
#include "ModalWatch.h"
#include "framework/TextCodec.h"
#include "resources/listtool/resource.h"

namespace {

class ListToolBar : public ::testing::Test, public ListToolFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open()) << "is Nerix.ocx registered?"; }
    // These read the toolbar's button states directly, without going through any command-update
    // handler.
    BOOL Enabled(UINT id) const { return m_dlg.m_wndToolBar.IsButtonEnabled(id); }
    BOOL Pressed(UINT id) const { return m_dlg.m_wndToolBar.IsButtonPressed(id); }
    // Asks the dialog for a tool's text as a tooltip window does.
    LRESULT AskTip(UINT id, NMTTDISPINFOA* info, HWND from) {
        *info = NMTTDISPINFOA();
        // The hwndFrom value decides the outcome: a tooltip window gets text, while a sender that
        // is the toolbar control gets FALSE.
        info->hdr.hwndFrom = from;
        info->hdr.idFrom = id;
        info->hdr.code = TTN_GETDISPINFOA;
        // hinst starts non-null, so the later check that it is null shows that the handler cleared
        // it and lpszText is read as a pointer, not as a resource id.
        info->hinst = reinterpret_cast<HINSTANCE>(1);
        return m_dlg.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(info));
    }
};

} // namespace

TEST_F(ListToolBar, TheButtonsAreTheSixteenCommandsInOrderWithSevenSeparators) {
    // There are 23 entries: 16 command ids and 7 zeros, where a zero is the id a separator
    // reports.
    const UINT expected[] = {ID_ITEM_CONNECT,
                             ID_CONNECT_ALL,
                             0,
                             ID_ITEM_DISCONNECT,
                             ID_DISCONNECT_ALL,
                             0,
                             ID_ITEM_DELETE,
                             ID_DELETE_ALL,
                             0,
                             ID_REMOTE_CONTROL,
                             ID_ITEM_INFORMATION,
                             0,
                             ID_REMOTE_POWER_ON,
                             0,
                             ID_FILE_OPEN,
                             ID_ITEM_SAVE,
                             ID_SAVE_ALL,
                             0,
                             ID_AUTO_SCROLL,
                             ID_FULL_SCREEN,
                             0,
                             ID_APP_ABOUT,
                             ID_CONTEXT_HELP};
    // The ASSERT stops the test before the loop could read past the 23-entry array.
    ASSERT_EQ(23, m_dlg.m_wndToolBar.GetCount());
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(expected[i], m_dlg.m_wndToolBar.GetItemID(i)) << i;
}

TEST_F(ListToolBar, EachButtonCallsItsOperation) {
    struct Case {
        UINT id;
        const char* call;
    } cases[] = {
        {ID_ITEM_CONNECT, "Connect(TRUE,-1,-1)"},    {ID_CONNECT_ALL, "ConnectAll()"},
        {ID_ITEM_DISCONNECT, "Disconnect(-1,-1)"},   {ID_DISCONNECT_ALL, "DisconnectAll()"},
        {ID_ITEM_DELETE, "DeleteItem(-1,-1)"},       {ID_DELETE_ALL, "DeleteAll()"},
        {ID_REMOTE_CONTROL, "RemoteControl(-1,-1)"}, {ID_ITEM_INFORMATION, "ShowInformation(-1,-1)"},
        {ID_REMOTE_POWER_ON, "RemotePowerOn()"},     {ID_FILE_OPEN, "OpenList(\"\",TRUE)"},
        {ID_SAVE_ALL, "SaveAll(\"\",TRUE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ClearJournal();
        Command(c.id);
        // Only the first call is compared, because the control may answer with events whose
        // handlers call it again.
        EXPECT_EQ((std::vector<std::string>{c.call}), FirstCalls(1));
    }
    // The two switches ask for the state and set its negation.
    SetResult("GetAutoScroll", 0);
    SetResult("GetFullScreen", 0);
    ClearJournal();
    Command(ID_AUTO_SCROLL);
    EXPECT_EQ((std::vector<std::string>{"GetAutoScroll()", "SetAutoScroll(TRUE)"}), FirstCalls(2));
    SetResult("GetAutoScroll", 1);
    ClearJournal();
    Command(ID_AUTO_SCROLL);
    EXPECT_EQ((std::vector<std::string>{"GetAutoScroll()", "SetAutoScroll(FALSE)"}), FirstCalls(2));
    ClearJournal();
    Command(ID_FULL_SCREEN);
    EXPECT_EQ((std::vector<std::string>{"GetFullScreen()", "SetFullScreen(TRUE)"}), FirstCalls(2));
}

TEST_F(ListToolBar, ADoubleClickOnTheListStartsRemoteControl) {
    ClearJournal();
    FireDblClick();
    // The whole journal is compared, so the double click must cause exactly one call.
    EXPECT_EQ((std::vector<std::string>{"RemoteControl(-1,-1)"}), Calls());
}

TEST_F(ListToolBar, TheSaveCommandProposesTheItemNameCapitalised) {
    struct Case {
        const char* itemName;
        const char* file;
    } cases[] = {
        {"OFFICE-PC01", "Office-pc01.nxp"},
        {"", "Untitle.nxp"},
        {"a", "A.nxp"},
        {"pc-A", "Pc-a.nxp"},
        // Double-byte characters are left as they are, even with a trail byte of 0x5C.
        {"表ソ-PC", "表ソ-pc.nxp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemName);
        SetResultText("ItemName", c.itemName);
        ClearJournal();
        Command(ID_ITEM_SAVE);
        // The "ItemName" entry is the property read that comes before the save call.
        EXPECT_EQ((std::vector<std::string>{"ItemName", "SaveItem(\"" + std::string(c.file) + "\",TRUE,-1,-1)"}),
                  Calls());
    }
}

TEST_F(ListToolBar, TooltipsComeFromTheTableAndButton9HasNone) {
    // TB_GETTOOLTIPS returns the toolbar's own tooltip control. Its handle serves as the sender in
    // the notifications sent by hand.
    HWND tips = reinterpret_cast<HWND>(m_dlg.m_wndToolBar.SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(nullptr, tips);
    struct Case {
        UINT id;
        const char* text;
    } cases[] = {
        {ID_ITEM_CONNECT, "接続 (Alt+I)"},
        {ID_CONNECT_ALL, "全て接続 (Alt+C)"},
        {ID_ITEM_DISCONNECT, "切断 (Alt+Q)"},
        {ID_DISCONNECT_ALL, "全て切断 (Alt+Z)"},
        {ID_ITEM_DELETE, "削除 (Alt+D)"},
        {ID_DELETE_ALL, "全て削除 (Alt+X)"},
        {ID_REMOTE_CONTROL, "リモートコントロール (Alt+R or ﾀﾞﾌﾞﾙｸﾘｯｸ)"},
        {ID_ITEM_INFORMATION, "情報 (Alt+P)"},
        {ID_FILE_OPEN, "開く (Alt+O)"},
        {ID_ITEM_SAVE, "保存 (Alt+W)"},
        {ID_SAVE_ALL, "全て保存 (Alt+V)"},
        {ID_AUTO_SCROLL, "自動スクロール (Alt+A)"},
        {ID_FULL_SCREEN, "全画面表示 (Alt+F)"},
        {ID_APP_ABOUT, "バージョン情報"},
        {ID_CONTEXT_HELP, "ヘルプ"},
    };
    NMTTDISPINFOA info;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The handler's TRUE return comes back through SendMessage.
        EXPECT_EQ(TRUE, AskTip(c.id, &info, tips));
        ASSERT_NE(nullptr, info.lpszText);
        EXPECT_EQ(c.text, std::string(info.lpszText));
        EXPECT_EQ(nullptr, info.hinst);
    }
    // Button 9 (remote power-on), an unknown tool, and a sender that is a control: no text.
    for (UINT id : {UINT{ID_REMOTE_POWER_ON}, UINT{12345}}) {
        EXPECT_EQ(FALSE, AskTip(id, &info, tips));
        EXPECT_EQ(nullptr, info.lpszText);
    }
    // Here the toolbar itself is the sender, so the same id that gave text above gets nothing.
    EXPECT_EQ(FALSE, AskTip(ID_ITEM_CONNECT, &info, m_dlg.m_wndToolBar.m_hWnd));

    // The toolbar's own tooltip window gets the texts through the same way.
    wchar_t text[96] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_dlg.m_wndToolBar.m_hWnd;
    tool.uId = ID_REMOTE_CONTROL;
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 96, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ("リモートコントロール (Alt+R or ﾀﾞﾌﾞﾙｸﾘｯｸ)", Narrow(text).Str());
    // The buffer is cleared so that text left from the previous request cannot pass for an answer.
    text[0] = 0;
    tool.uId = ID_REMOTE_POWER_ON;
    SendMessageW(tips, TTM_GETTEXTW, 96, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(L"", std::wstring(text));
}

TEST_F(ListToolBar, InitialStatesEnableConnectAndTheListWideCommandsOnly) {
    const UINT enabled[] = {ID_ITEM_CONNECT, ID_CONNECT_ALL, ID_REMOTE_POWER_ON, ID_FILE_OPEN,
                            ID_AUTO_SCROLL,  ID_FULL_SCREEN, ID_APP_ABOUT,       ID_CONTEXT_HELP};
    const UINT disabled[] = {ID_ITEM_SAVE,        ID_ITEM_DISCONNECT, ID_ITEM_DELETE,    ID_REMOTE_CONTROL,
                             ID_ITEM_INFORMATION, ID_SAVE_ALL,        ID_DISCONNECT_ALL, ID_DELETE_ALL};
    for (UINT id : enabled)
        EXPECT_TRUE(Enabled(id)) << id;
    for (UINT id : disabled)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Pressed(ID_AUTO_SCROLL));
    EXPECT_FALSE(Pressed(ID_FULL_SCREEN));
}

TEST_F(ListToolBar, IdleTimeLeavesTheExplicitStatesAlone) {
    // The modal loop's idle message reaches the dialog, not its toolbar's command update, which
    // would enable every button that has a handler.
    m_dlg.SendMessage(WM_KICKIDLE, 0, 0);
    EXPECT_FALSE(Enabled(ID_ITEM_SAVE));
    EXPECT_FALSE(Enabled(ID_DELETE_ALL));
    // Asked directly, the toolbar does update from its parent's handlers.
    m_dlg.m_wndToolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(Enabled(ID_ITEM_SAVE));
}

TEST_F(ListToolBar, AnAutoScrollingControlStartsWithItsButtonPressed) {
    // The control reads its defaults when it is created, so the dialog is closed and reopened
    // after the default is set.
    Close();
    Hook<PFN_NerixHookSetDefaultInt>("NerixHookSetDefaultInt")(NERIX_KIND_LIST, "GetAutoScroll", 1);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Pressed(ID_AUTO_SCROLL));
    EXPECT_FALSE(Pressed(ID_FULL_SCREEN));
    // The control's auto-scroll events re-read the state.
    SetResult("GetAutoScroll", 0);
    Fire(NXLIST_AUTOSCROLLOFF);
    EXPECT_FALSE(Pressed(ID_AUTO_SCROLL));
    SetResult("GetAutoScroll", 1);
    Fire(NXLIST_AUTOSCROLLON);
    EXPECT_TRUE(Pressed(ID_AUTO_SCROLL));
}

TEST_F(ListToolBar, TheAutoScrollButtonFollowsTheControl) {
    Command(ID_AUTO_SCROLL); // the control turns it on and tells
    EXPECT_TRUE(Pressed(ID_AUTO_SCROLL));
    Command(ID_AUTO_SCROLL);
    EXPECT_FALSE(Pressed(ID_AUTO_SCROLL));
}

TEST_F(ListToolBar, ChangeEventsSetTheItemButtonsByTheCurrentItem) {
    struct Case {
        const char* name;
        BOOL disconnected;
        BOOL connect, save, disconnect, remove, remoteControl, information;
    } cases[] = {
        {"", FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE},
        {"PC-A", TRUE, TRUE, TRUE, FALSE, TRUE, FALSE, FALSE},
        {"PC-A", FALSE, FALSE, TRUE, TRUE, TRUE, TRUE, TRUE},
    };
    // All five codes must lead to the same button states.
    const long codes[] = {NXLIST_ITEMCONNECTED, NXLIST_ITEMDISCONNECTED, NXLIST_CURRENTCHANGED, NXLIST_LISTCHANGED,
                          NXLIST_ITEMDELETED};
    for (long code : codes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(code) + " " + c.name + (c.disconnected ? " disconnected" : ""));
            SetResultText("ItemName", c.name);
            SetResult("Disconnected", c.disconnected);
            Fire(code);
            EXPECT_EQ(c.connect, Enabled(ID_ITEM_CONNECT));
            EXPECT_EQ(c.save, Enabled(ID_ITEM_SAVE));
            EXPECT_EQ(c.disconnect, Enabled(ID_ITEM_DISCONNECT));
            EXPECT_EQ(c.remove, Enabled(ID_ITEM_DELETE));
            EXPECT_EQ(c.remoteControl, Enabled(ID_REMOTE_CONTROL));
            EXPECT_EQ(c.information, Enabled(ID_ITEM_INFORMATION));
            // The dialog keeps the name it read in m_strItemName.
            EXPECT_EQ(c.name, m_dlg.m_strItemName.Str());
        }
    }
    // Without a current item the connection state is not asked for.
    SetResultText("ItemName", "");
    ClearJournal();
    Fire(NXLIST_CURRENTCHANGED);
    // An empty name skips the Disconnected query, and only the two counts are read.
    EXPECT_EQ((std::vector<std::string>{"ItemName", "GetItemCount()", "GetConnectedCount()"}), Calls());
}

TEST_F(ListToolBar, TheListWideButtonsFollowTheCounts) {
    struct Case {
        long items, connected;
        BOOL connectAll, disconnectAll, saveAll, deleteAll;
    } cases[] = {
        {5, 5, FALSE, TRUE, TRUE, TRUE},
        {0, 0, FALSE, FALSE, FALSE, FALSE},
        {5, 2, TRUE, TRUE, TRUE, TRUE},
        {3, 0, TRUE, FALSE, TRUE, TRUE},
        // Counts are 16-bit signed: 40000 items read as a negative number.
        {40000, 0, FALSE, FALSE, FALSE, FALSE},
    };
    SetResultText("ItemName", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " of which " + std::to_string(c.connected) + " connected");
        SetResult("GetItemCount", c.items);
        SetResult("GetConnectedCount", c.connected);
        Fire(NXLIST_LISTCHANGED);
        EXPECT_EQ(c.connectAll, Enabled(ID_CONNECT_ALL));
        EXPECT_EQ(c.disconnectAll, Enabled(ID_DISCONNECT_ALL));
        EXPECT_EQ(c.saveAll, Enabled(ID_SAVE_ALL));
        EXPECT_EQ(c.deleteAll, Enabled(ID_DELETE_ALL));
    }
}

TEST_F(ListToolBar, OtherCodesChangeNoButton) {
    SetResultText("ItemName", "PC-A");
    SetResult("Disconnected", 0);
    SetResult("GetItemCount", 5);
    ClearJournal();
    // Neither code is one the dialog acts on. It makes no calls and leaves the initial button
    // states as they were.
    Fire(0x1234);
    Fire(32772);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Enabled(ID_ITEM_CONNECT));
    EXPECT_FALSE(Enabled(ID_ITEM_SAVE));
}

// --- the wait cursor -----------------------------------------------------------------------------

namespace {

// The cursor of this thread while the list control's own message or power-on box was up, read
// from inside its modal loop (the box is then closed).
struct BoxSeen {
    // Set by the timer callback once it has found a box; the modal watch waits on it.
    bool seen = false;
    // The cursor that was current while the box was up, before the box is closed.
    HCURSOR cursor = nullptr;
} s_box;

BOOL CALLBACK FindControlBox(HWND hwnd, LPARAM param) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    // "#32770" is the dialog window class. The tool's main window, windows whose caption starts
    // with its title, and the floating toolbar are excluded, so only the control's own boxes
    // match.
    if (IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770" && WindowText(hwnd) != " Nerix リストツール" &&
        WindowText(hwnd).rfind(" Nerix リストツール", 0) != 0 && WindowText(hwnd) != "Floating Tool Bar") {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK ReadCursorAndCloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindControlBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    // The timer is killed only once a box has been found, so it keeps polling every 10 ms until
    // then.
    KillTimer(nullptr, id);
    s_box.seen = true;
    s_box.cursor = GetCursor();
    // Both Cancel and OK are posted, so a box with either button closes.
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_F(ListToolBar, ListOperationsShowTheWaitCursorButTheDoubleClickAndPowerOnDoNot) {
    // A list with a current item, and the control's boxes really shown.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"listtool-wait-" + std::to_wstring(GetCurrentProcessId()) + L".nxl";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // One record in the plain form: the first line's tag (5C3E91DA) and the host, no password.
    const char line[] = "Stream,pc01,5C3E91DApc01\r\n";
    DWORD written = 0;
    WriteFile(file, line, sizeof(line) - 1, &written, nullptr);
    CloseHandle(file);
    // The list file is opened on the control directly. The file is deleted once it has been read.
    ASSERT_TRUE(m_dlg.m_list.OpenList(Narrow(path.c_str()), FALSE));
    DeleteFileW(path.c_str());
    // Connected (pretended), so that remote control has something to show.
    m_dlg.m_list.Connect(TRUE, -1, -1);
    Hook<PFN_NerixHookCompletePending>("NerixHookCompletePending")(NERIX_KIND_LIST, nullptr);
    // Clearing the answers that ResetComponent set (Cancel for every dialog) lets the control's
    // boxes really be shown.
    Hook<PFN_NerixHookClearDialogAnswers>("NerixHookClearDialogAnswers")();

    // System cursors are shared handles, so comparing them with GetCursor's result is meaningful.
    HCURSOR wait = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    struct Case {
        const char* what;
        std::function<void()> run;
        bool waitCursor;
    } cases[] = {
        {"remote control button", [&] { Command(ID_REMOTE_CONTROL); }, true},
        {"information button", [&] { Command(ID_ITEM_INFORMATION); }, true},
        {"double click", [&] { FireDblClick(); }, false},
        {"remote power-on button", [&] { Command(ID_REMOTE_POWER_ON); }, false},
    };
    // The mouse stays away from the boxes, so that none of them sets a cursor of its own.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCursor(arrow);
        s_box = BoxSeen();
        CModalWatch watch([] { return s_box.seen; });
        // A thread timer with no window also fires inside the box's modal loop, which is where the
        // cursor is read.
        UINT_PTR timer = SetTimer(nullptr, 0, 10, ReadCursorAndCloseBox);
        c.run();
        // The timer is killed here as well, in case no box ever appeared and the callback never
        // stopped it.
        KillTimer(nullptr, timer);
        ASSERT_TRUE(s_box.seen);
        EXPECT_EQ(c.waitCursor, s_box.cursor == wait);
        // Afterwards the cursor is the one from before.
        if (c.waitCursor) {
            // The operation must put back the cursor it had replaced.
            EXPECT_EQ(arrow, GetCursor());
        }
    }
}

// Every key a tooltip names, pressed with the focus in the list, runs that button's command.
TEST_F(ListToolBar, EveryKeyATooltipNamesRunsItsCommand) {
    auto press = [&](UINT vk) {
        BYTE keys[256], saved[256];
        GetKeyboardState(saved);
        memcpy(keys, saved, sizeof(keys));
        // Setting the high bit marks Alt as held, so that key-state checks during translation see
        // Alt down.
        keys[VK_MENU] = 0x80;
        SetKeyboardState(keys);
        // lParam 0x20000001 means a repeat count of 1 with bit 29 set, the context code for Alt
        // being down.
        MSG msg = {m_dlg.m_list.m_hWnd, WM_SYSKEYDOWN, vk, 0x20000001, 0, {0, 0}};
        // A message that PreTranslateMessage handles, for example through an accelerator, is not
        // dispatched again.
        if (!m_dlg.PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        PumpMessages();
        // Restores the real keyboard state so that later tests do not see Alt held down.
        SetKeyboardState(saved);
    };
    SetResult("GetAutoScroll", 0);
    SetResult("GetFullScreen", 0);
    int keysSeen = 0;
    for (int i = 0; i < m_dlg.m_wndToolBar.GetCount(); ++i) {
        UINT id = m_dlg.m_wndToolBar.GetItemID(i);
        const char* tip = id ? CListToolDlg::ToolTipText(id) : nullptr;
        const char* alt = tip ? strstr(tip, "(Alt+") : nullptr;
        if (!alt)
            continue;
        ++keysSeen;
        // alt[5] is the character after "(Alt+", so "接続 (Alt+I)" gives 'I'. An upper-case ASCII
        // letter equals its virtual-key code.
        UINT vk = static_cast<UCHAR>(alt[5]);
        SCOPED_TRACE(std::string("Alt+") + static_cast<char>(vk));
        auto enableAll = [&] {
            for (int k = 0; k < m_dlg.m_wndToolBar.GetCount(); ++k)
                if (UINT other = m_dlg.m_wndToolBar.GetItemID(k))
                    m_dlg.m_wndToolBar.EnableButton(other, TRUE);
        };
        // Every button is enabled first, so the button path runs even for commands that start out
        // greyed.
        enableAll();
        ClearJournal();
        Command(id);
        std::vector<std::string> byButton = FirstCalls(2);
        // The control is returned to windowed mode after the full-screen command, so each key
        // starts from the same state as the button did.
        if (m_dlg.m_list.GetFullScreen() || m_dlg.m_wndFloatingBar.IsWindowVisible())
            m_dlg.m_list.SetFullScreen(FALSE);
        // The control's answers to the command may have greyed buttons.
        enableAll();
        ClearJournal();
        ::SetFocus(m_dlg.m_list.m_hWnd);
        press(vk);
        ASSERT_FALSE(byButton.empty());
        // The key must produce the same first two calls as the button.
        EXPECT_EQ(byButton, FirstCalls(2));
        if (m_dlg.m_list.GetFullScreen() || m_dlg.m_wndFloatingBar.IsWindowVisible())
            m_dlg.m_list.SetFullScreen(FALSE);
    }
    // 13 of the tooltips name an Alt key. The about, help and power-on buttons have none.
    EXPECT_EQ(13, keysSeen);

    // The key of a greyed button does nothing, as the button does.
    m_dlg.m_wndToolBar.EnableButton(ID_DELETE_ALL, FALSE);
    ClearJournal();
    press('X');
    EXPECT_TRUE(Calls().empty());
}
