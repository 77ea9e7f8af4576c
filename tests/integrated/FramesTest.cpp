// The main frame and the connection windows: menus, bars, prompts, docking, command states, help.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "GdiCount.h"
#include "NerixTestSupport.h"
#include "framework/Document.h"
#include "framework/FloatFrame.h"
#include "framework/ToolBar.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "integrated/MainFrame.h"
#include "integrated/NerixView.h"
#include "resources/integrated/resource.h"

namespace {

// Fixture for every frame test. The stored per-user settings are deleted before the application
// starts and again after the test, so each test starts from defaults and leaves nothing for the
// next one.
class NerixFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come before Start, because InitInstance runs inside Start and would
        // otherwise see settings left over from an earlier run.
        DeleteNerixSettings();
        ASSERT_TRUE(m_nerix.Start());
        // Main() returns a CMDIFrameWnd, so these tests downcast it to reach the toolbar and
        // status bar members.
        m_main = static_cast<CMainFrame*>(m_nerix.Main());
    }
    void TearDown() override { DeleteNerixSettings(); }

    // Gives null either when no MDI child is open or when the active view is not a CNerixView.
    CNerixView* ActiveView() const {
        CMDIChildWnd* child = m_main->MDIGetActive();
        return child ? dynamic_cast<CNerixView*>(child->GetActiveView()) : nullptr;
    }
    // The toolbar control itself is asked, so the answer shows whatever the last command-UI update
    // pushed to that button.
    BOOL ButtonEnabled(UINT id) const { return m_main->m_wndToolBar.SendMessage(TB_ISBUTTONENABLED, id) != 0; }
    // State of a menu item after the menu was opened (its popup got WM_INITMENUPOPUP).
    UINT MenuState(UINT id) const {
        // Each top-level popup is checked in turn. Sending WM_INITMENUPOPUP first makes the frame
        // run its update handlers for that popup, and only then is the item's state read.
        HMENU menu = GetMenu(m_main->m_hWnd);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            HMENU popup = GetSubMenu(menu, i);
            m_main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), i);
            UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
            // GetMenuState gives -1 when the command is not in this popup. A -1 from the whole
            // function therefore means that no popup on the current bar holds the command, which
            // is how the tests show a command is absent rather than merely greyed.
            if (state != static_cast<UINT>(-1))
                return state;
        }
        return static_cast<UINT>(-1);
    }
    // Pane 0 is the pane where the prompts and the idle help message appear.
    CString PaneText() const { return m_main->m_wndStatusBar.GetPaneText(0); }

    CNerixAppFixture m_nerix;
    CMainFrame* m_main = nullptr;
};

// Text is written as it reads in the menu, with its & mnemonic and its tab-separated shortcut. A
// separator is written as empty text with id 0.
struct MenuItem {
    const char* text;
    UINT id; // 0: separator
};

struct ReadItem {
    std::string text;
    UINT id;
};

// Reads items by position into a 256-wide-character zeroed buffer, then narrows the text. The
// expectations below depend on separators reading back as empty text with id 0.
std::vector<ReadItem> ReadPopup(HMENU popup) {
    std::vector<ReadItem> items;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(popup, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        items.push_back({Narrow(text).Str(), GetMenuItemID(popup, i)});
    }
    return items;
}

// First checks the title at this index of the bar, then every item of its popup in order. The size
// assertion stops the test before the loop can index past either vector, and each failure names
// the popup and the item's position.
void ExpectPopup(HMENU menu, int index, const char* title, const std::vector<MenuItem>& expected) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
    EXPECT_EQ(std::string(title), Narrow(text).Str());
    std::vector<ReadItem> actual = ReadPopup(GetSubMenu(menu, index));
    ASSERT_EQ(expected.size(), actual.size()) << title;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].id, actual[i].id) << title << " #" << i;
        EXPECT_EQ(std::string(expected[i].text), actual[i].text) << title << " #" << i;
    }
}

} // namespace

// With a document open the bar has four popups. The File, View and Help popups (at indices 0, 1
// and 3) are compared item by item, and the Window popup is at index 2.
TEST_F(NerixFrames, TheDocumentMenuAndTheFrameMenuAreAsDesigned) {
    HMENU menu = GetMenu(m_main->m_hWnd);
    ASSERT_EQ(4, GetMenuItemCount(menu));
    ExpectPopup(menu, 0, "ﾌｧｲﾙ(&F)",
                {{"新規作成(&N)\tAlt+N", 57600},
                 {"開く(&O)...\tAlt+O", 57601},
                 {"", 0},
                 {"リモート電源投入（&L）...\tAlt+L", 32900},
                 {"", 0},
                 {"接続(&I)...\tAlt+I", 32774},
                 {"切断(&Q)...\tAlt+Q", 32773},
                 {"情報(&P)...\tAlt+P", 32775},
                 {"", 0},
                 {"保存(&W)...\tAlt+W", 32771},
                 {"閉じる(&D)", 57602},
                 {"", 0},
                 {"最近使ったﾌｧｲﾙ", 57616},
                 {"", 0},
                 {"ｱﾌﾟﾘｹｰｼｮﾝの終了(&Q)", 57665}});
    ExpectPopup(menu, 1, "表示(&V)", {{"ﾂｰﾙ ﾊﾞｰ(&T)", 59392}, {"ｽﾃｰﾀｽ ﾊﾞｰ(&S)", 59393}});
    ExpectPopup(menu, 3, "ﾍﾙﾌﾟ(&H)", {{"ﾄﾋﾟｯｸの検索(&H)", 57667}, {"", 0}, {"Nerix のﾊﾞｰｼﾞｮﾝ情報(&A)...", 57664}});
    // The window menu ends with the list of open windows.
    std::vector<ReadItem> window = ReadPopup(GetSubMenu(menu, 2));
    // At least six entries are needed: four commands, a separator and the single child. The last
    // entry is that child's title after its mnemonic number.
    ASSERT_GE(window.size(), 6u);
    EXPECT_EQ(57648u, window[0].id);
    EXPECT_EQ(57650u, window[1].id);
    EXPECT_EQ(57651u, window[2].id);
    EXPECT_EQ(57649u, window[3].id);
    EXPECT_EQ("&1 Pallit1", window.back().text);

    // With no document open the frame's own menu comes back.
    m_main->MDIGetActive()->SendMessage(WM_CLOSE);
    PumpMessages();
    menu = GetMenu(m_main->m_hWnd);
    // The frame's own bar has one popup fewer, and its File popup has lost the connection, save
    // and close commands.
    ASSERT_EQ(3, GetMenuItemCount(menu));
    ExpectPopup(menu, 0, "ﾌｧｲﾙ(&F)",
                {{"新規作成(&N)\tAlt+N", 57600},
                 {"開く(&O)...\tAlt+O", 57601},
                 {"", 0},
                 {"リモート電源投入（&L）...\tAlt+L", 32900},
                 {"", 0},
                 {"最近使ったﾌｧｲﾙ", 57616},
                 {"", 0},
                 {"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", 57665}});
    // With no child active, the main title carries only the application's name.
    EXPECT_EQ("Nerix 統合ツール", m_nerix.MainTitle());
}

TEST_F(NerixFrames, ConnectionCommandsFollowTheViewsConnectedState) {
    CNerixView* view = ActiveView();
    ASSERT_NE(nullptr, view);
    const UINT whileConnected[] = {ID_PALLIT_SAVE, ID_PALLIT_DISCONNECT, ID_PALLIT_INFORMATION};
    // The loop runs once connected and once disconnected, so both directions of the state change
    // are checked. The state is set directly on the view.
    for (int connected = 1; connected >= 0; --connected) {
        SCOPED_TRACE(connected);
        view->m_bConnected = connected;
        // This runs the idle update now. The toolbar buttons follow the view's state only through
        // this call, while the menu items are updated by the WM_INITMENUPOPUP that MenuState
        // sends.
        m_main->OnIdleUpdateCmdUI();
        for (UINT id : whileConnected) {
            EXPECT_EQ(connected != 0, ButtonEnabled(id) != FALSE) << id;
            EXPECT_EQ(connected == 0, (MenuState(id) & MF_GRAYED) != 0) << id;
        }
        // Connect works the other way round: it is enabled only while disconnected. Remote
        // power-on is expected to stay enabled in both states.
        EXPECT_EQ(connected == 0, ButtonEnabled(ID_PALLIT_CONNECT) != FALSE);
        EXPECT_EQ(connected != 0, (MenuState(ID_PALLIT_CONNECT) & MF_GRAYED) != 0);
        EXPECT_TRUE(ButtonEnabled(ID_REMOTE_POWER_ON));
    }

    // No document: the connection buttons are greyed and the menu has none of them.
    m_main->MDIGetActive()->SendMessage(WM_CLOSE);
    PumpMessages();
    m_main->OnIdleUpdateCmdUI();
    // With no document, the toolbar keeps these buttons but disables them, and MenuState returns
    // -1 because the frame's own menu does not hold them at all.
    for (UINT id : {ID_PALLIT_SAVE, ID_PALLIT_DISCONNECT, ID_PALLIT_INFORMATION, ID_PALLIT_CONNECT}) {
        EXPECT_FALSE(ButtonEnabled(id)) << id;
        EXPECT_EQ(static_cast<UINT>(-1), MenuState(id)) << id;
    }
    EXPECT_TRUE(ButtonEnabled(ID_REMOTE_POWER_ON));
    // Power-on still has a menu item and an enabled button without any document.
    EXPECT_NE(static_cast<UINT>(-1), MenuState(ID_REMOTE_POWER_ON));
}

TEST_F(NerixFrames, AConnectionWindowCannotBeResizedOrMaximised) {
    CMDIChildWnd* child = m_main->MDIGetActive();
    ASSERT_NE(nullptr, child);
    // A fixed-size window: it has no maximise box and no sizing border, but it still has a
    // minimise box and a system menu.
    DWORD style = child->GetStyle();
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
}

// A toolbar object deleted before its window (its WM_DESTROY then never reaches it) still
// lets go of its image list.
TEST_F(NerixFrames, AToolbarDeletedBeforeItsWindowLeavesNoImageListBehind) {
    testing_gdi::WarmUpGdi();
    auto makeAndDelete = [this] {
        auto* bar = new CToolBar;
        // The bar is a child of the main frame and is created hidden, since WS_VISIBLE is not
        // among its styles.
        ASSERT_TRUE(bar->CreateEx(m_main, TBSTYLE_FLAT, WS_CHILD | CBRS_TOP, 0xE8F0));
        ASSERT_TRUE(bar->LoadToolBar(IDR_MAINFRAME));
        // Deleting the C++ object while its window still exists is exactly the case under test.
        delete bar;
    };
    // The baseline is taken only after one full create-and-delete cycle, so only growth with each
    // repetition counts. Fifty repetitions turn a leak of even one object per bar into a
    // difference of 50.
    makeAndDelete();
    int before = testing_gdi::CountGdiObjects();
    // A negative count means the GDI objects cannot be counted here, so the test stops instead of
    // comparing.
    ASSERT_GE(before, 0) << "the GDI objects cannot be counted here";
    for (int i = 0; i < 50; ++i)
        makeAndDelete();
    EXPECT_EQ(before, testing_gdi::CountGdiObjects());
}

TEST_F(NerixFrames, TheToolbarFloatsUnderItsCaptionAndADoubleClickDocksAndShowsItAgain) {
    CToolBar& bar = m_main->m_wndToolBar;
    EXPECT_EQ(static_cast<DWORD>(CBRS_ALIGN_TOP), bar.GetDockSide());
    // The bar is floated at screen point 300,300. The float frame's caption and visibility are
    // checked next.
    m_main->FloatControlBar(&bar, POINT{300, 300});
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ("ﾈﾘｸｽ ﾒﾆｭｰ", bar.GetFloatFrame()->GetWindowText().Str());
    EXPECT_TRUE(bar.GetFloatFrame()->IsWindowVisible());

    // The bar is hidden while floating. A double-click on the frame's non-client border (HTBORDER)
    // is then expected to dock it back at the top and show it again.
    m_main->ShowControlBar(&bar, FALSE);
    EXPECT_FALSE(bar.IsWindowVisible());
    m_main->SendMessage(WM_NCLBUTTONDBLCLK, HTBORDER, 0);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(static_cast<DWORD>(CBRS_ALIGN_TOP), bar.GetDockSide());
    EXPECT_TRUE(bar.IsWindowVisible());
    RECT barRect, client;
    bar.GetWindowRect(&barRect);
    GetClientRect(m_main->m_hWnd, &client);
    // Casting the RECT to two POINTs converts the frame's client rectangle to screen coordinates,
    // so it can be compared with GetWindowRect's screen rectangle. When docked, the bar's top edge
    // sits on the client area's top.
    MapWindowPoints(m_main->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(client.top, barRect.top);
}

TEST_F(NerixFrames, DraggingTheToolbarByItsGripperDocksItOnASideOrFloatsIt) {
    CToolBar& bar = m_main->m_wndToolBar;
    RECT client;
    GetClientRect(m_main->m_hWnd, &client);
    MapWindowPoints(m_main->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Simulates a full press, move and release sent straight to the bar. The press is at the
    // gripper in bar client coordinates. The target is converted from the screen using the bar's
    // current position, because the bar moves between drags.
    auto drag = [&](POINT screenTo) {
        POINT grip = {-4, 5}; // the gripper, left of the first button
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
        POINT to = screenTo;
        ScreenToClient(bar.m_hWnd, &to);
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    };
    // A point near the left edge, halfway down, is expected to dock the bar on the left.
    drag(POINT{client.left + 5, (client.top + client.bottom) / 2});
    EXPECT_EQ(static_cast<DWORD>(CBRS_ALIGN_LEFT), bar.GetDockSide());
    RECT r;
    bar.GetWindowRect(&r);
    // Docked on the left, the bar is taller than it is wide.
    EXPECT_GT(r.bottom - r.top, r.right - r.left); // one button a row
    // A point in the middle of the client area leaves the bar floating.
    drag(POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
    EXPECT_TRUE(bar.IsFloating());
    // A point near the bottom edge, halfway across, docks the bar at the bottom.
    drag(POINT{(client.left + client.right) / 2, client.bottom - 5});
    EXPECT_EQ(static_cast<DWORD>(CBRS_ALIGN_BOTTOM), bar.GetDockSide());
    EXPECT_FALSE(bar.IsFloating());
}

TEST_F(NerixFrames, TipsAndPromptsComeFromTheCommandStrings) {
    // Builds the notification the toolbar's tooltip would send. idFrom carries the command id, and
    // the frame is expected to fill lpszText with the tip text.
    NMTTDISPINFOW tip = {};
    tip.hdr.hwndFrom = m_main->m_wndToolBar.m_hWnd;
    tip.hdr.idFrom = ID_PALLIT_CONNECT;
    tip.hdr.code = TTN_GETDISPINFOW;
    m_main->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ("接続する", Narrow(tip.lpszText).Str());

    EXPECT_EQ("ﾍﾙﾌﾟを表示するには [F1] を押してください。", PaneText().Str());
    NMTBHOTITEM hot = {};
    hot.hdr.hwndFrom = m_main->m_wndToolBar.m_hWnd;
    hot.hdr.code = TBN_HOTITEMCHANGE;
    // Hovering over a button puts that command's prompt in pane 0. Sending the same notification
    // with HICF_LEAVING brings the idle message back.
    hot.idNew = ID_PALLIT_INFORMATION;
    m_main->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ("作業中のPallitに接続されたﾘﾓｰﾄﾊﾟｿｺﾝの情報を表示する", PaneText().Str());
    hot.dwFlags = HICF_LEAVING;
    m_main->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ("ﾍﾙﾌﾟを表示するには [F1] を押してください。", PaneText().Str());

    // A WM_MENUSELECT carrying a command id shows that command's prompt. The flags 0xFFFF with a
    // null menu mean the menu has closed, which restores the idle message.
    m_main->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_OPEN, MF_STRING),
                        reinterpret_cast<LPARAM>(GetMenu(m_main->m_hWnd)));
    EXPECT_EQ("接続情報ﾌｧｲﾙを開く", PaneText().Str());
    m_main->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ("ﾍﾙﾌﾟを表示するには [F1] を押してください。", PaneText().Str());
}

TEST_F(NerixFrames, IndicatorsShowTheLockKeysThatAreOn) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE saved[256];
    memcpy(saved, keys, sizeof(saved));
    // The low bit of a key's entry is its toggle state. Here Caps Lock is set on and Num Lock off
    // in this thread's keyboard state.
    keys[VK_CAPITAL] |= 1;
    keys[VK_NUMLOCK] &= ~1;
    SetKeyboardState(keys);
    // The idle update refreshes the indicator panes. Pane 2 shows CAP and pane 3 is empty.
    m_main->OnIdleUpdateCmdUI();
    EXPECT_EQ("CAP", m_main->m_wndStatusBar.GetPaneText(2).Str());
    EXPECT_EQ("", m_main->m_wndStatusBar.GetPaneText(3).Str());
    // The saved state is restored before the layout assertions, so a failed ASSERT_EQ cannot leave
    // the keys changed.
    SetKeyboardState(saved);
    ASSERT_EQ(5, m_main->m_wndStatusBar.GetCount());
    EXPECT_EQ(static_cast<UINT>(ID_INDICATOR_KANA), m_main->m_wndStatusBar.GetItemID(1));
}

TEST_F(NerixFrames, TheViewMenuTogglesTheBars) {
    EXPECT_TRUE(MenuState(ID_VIEW_TOOLBAR) & MF_CHECKED);
    // Each View command toggles its bar's visibility, and the menu check mark follows it. The last
    // command shows the toolbar again, while the status bar stays hidden.
    m_main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(m_main->m_wndToolBar.IsWindowVisible());
    EXPECT_FALSE(MenuState(ID_VIEW_TOOLBAR) & MF_CHECKED);
    m_main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(m_main->m_wndStatusBar.IsWindowVisible());
    EXPECT_FALSE(MenuState(ID_VIEW_STATUS_BAR) & MF_CHECKED);
    m_main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(m_main->m_wndToolBar.IsWindowVisible());
}

TEST_F(NerixFrames, HelpRequestsCarryTheCommandOrWindowHelpIdentifiers) {
    // m_helpCalls records each (data, command) pair that the application's help entry point
    // receives, instead of opening help.
    auto& calls = m_nerix.m_app.m_helpCalls;
    // Context-help mode, then a click on the Connect button.
    m_main->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
    EXPECT_TRUE(m_main->IsHelpMode());
    RECT button;
    int index = m_main->m_wndToolBar.CommandToIndex(ID_PALLIT_CONNECT);
    // TB_GETITEMRECT answers in toolbar client coordinates. The centre point is mapped to frame
    // client coordinates because the click is sent to the frame.
    m_main->m_wndToolBar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    POINT pt = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    MapWindowPoints(m_main->m_wndToolBar.m_hWnd, m_main->m_hWnd, &pt, 1);
    m_main->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    // One click in help mode gives exactly one HELP_CONTEXT request and ends help mode.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0x18006u, calls[0].first);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), calls[0].second);
    EXPECT_FALSE(m_main->IsHelpMode());

    // In help mode a chosen menu command asks for its help instead of running.
    m_main->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
    // In help mode the exit command produces a help request whose data is 0x10000 plus the command
    // id. The frame window still exists, showing that the command did not run.
    m_main->SendMessage(WM_COMMAND, ID_APP_EXIT);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(0x10000u + ID_APP_EXIT, calls[1].first);
    EXPECT_TRUE(IsWindow(m_main->m_hWnd));

    // F1 on a highlighted menu item; F1 in a connection window; the help contents.
    m_main->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_PALLIT_CONNECT, MF_STRING),
                        reinterpret_cast<LPARAM>(GetMenu(m_main->m_hWnd)));
    m_main->SendMessage(WM_COMMAND, ID_HELP);
    m_main->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    m_main->SendMessage(WM_COMMAND, ID_HELP);
    m_main->SendMessage(WM_COMMAND, ID_HELP_FINDER);
    ASSERT_EQ(5u, calls.size());
    EXPECT_EQ(0x18006u, calls[2].first);
    EXPECT_EQ(0x20000u + IDR_PALLITTYPE, calls[3].first);
    EXPECT_EQ(std::make_pair(static_cast<DWORD_PTR>(0), static_cast<UINT>(HELP_FINDER)), calls[4]);
}

TEST_F(NerixFrames, TheAcceleratorsAreAsDesigned) {
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(nullptr, table);
    // The table is copied into 32 slots, and the count is then asserted to equal the 11 expected
    // entries.
    ACCEL accels[32];
    int n = CopyAcceleratorTableW(table, accels, 32);
    struct Key {
        BYTE flags;
        WORD key;
        WORD cmd;
    };
    const Key expected[] = {
        {FALT, 'N', 57600},     {FALT, 'O', 57601}, {FALT, 'W', 32771},     {FALT, 'I', 32774},
        {FALT, 'Q', 32773},     {FALT, 'P', 32775}, {FALT, 'L', 32900},     {0, VK_F1, 57670},
        {FSHIFT, VK_F1, 57669}, {0, VK_F6, 57680},  {FSHIFT, VK_F6, 57681},
    };
    ASSERT_EQ(static_cast<int>(sizeof(expected) / sizeof(expected[0])), n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        // Every entry must carry FVIRTKEY along with its own modifier flags. Bit 0x80 of fVirt is
        // left out of the comparison.
        EXPECT_EQ(FVIRTKEY | expected[i].flags, accels[i].fVirt & ~0x80);
        EXPECT_EQ(expected[i].key, accels[i].key);
        EXPECT_EQ(expected[i].cmd, accels[i].cmd);
    }
    // Alt+I from the keyboard becomes the Connect command.
    BYTE keys[256], saved[256];
    GetKeyboardState(keys);
    memcpy(saved, keys, sizeof(saved));
    // Alt is held in the thread keyboard state so that translation sees the modifier. Bit 29 of
    // lParam is the context bit that WM_SYSKEYDOWN carries while Alt is down.
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    ClearJournal();
    MSG msg = {m_main->m_hWnd, WM_SYSKEYDOWN, 'I', 0x20000000, 0, {0, 0}};
    // TRUE means the frame translated the key. The journal must then hold exactly one call, which
    // is the connect.
    EXPECT_TRUE(m_main->PreTranslateMessage(&msg));
    SetKeyboardState(saved);
    std::vector<std::string> calls = JournalCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find(" Connect(TRUE)"));
}

TEST_F(NerixFrames, CloseEndsTheActiveDocumentWithItsWindow) {
    // A second document opens as Pallit2 next to Pallit1, and it becomes the active one.
    m_main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    PumpMessages();
    ASSERT_EQ((std::set<std::string>{"Pallit1", "Pallit2"}), m_nerix.ChildTitles());
    EXPECT_FALSE(MenuState(ID_FILE_CLOSE) & MF_GRAYED);

    HWND active = m_main->MDIGetActive()->m_hWnd;
    m_main->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    PumpMessages();
    // Closing removes only the active window. A second close leaves no child and no active window.
    EXPECT_FALSE(IsWindow(active));
    EXPECT_EQ((std::set<std::string>{"Pallit1"}), m_nerix.ChildTitles());

    m_main->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    PumpMessages();
    EXPECT_TRUE(m_nerix.ChildTitles().empty());
    EXPECT_EQ(nullptr, m_main->MDIGetActive());
    // No document: the frame's own menu has no Close.
    EXPECT_EQ(static_cast<UINT>(-1), MenuState(ID_FILE_CLOSE));
}

TEST_F(NerixFrames, TheWindowListIsEnabledChecksTheActiveWindowAndShowsCurrentTitles) {
    m_main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    PumpMessages();
    // The first window gets a new title while the second is active.
    CMDIChildWnd* second = m_main->MDIGetActive();
    CMDIChildWnd* first = nullptr;
    for (CMDIChildWnd* child : m_main->GetChildFrames())
        if (child != second)
            first = child;
    ASSERT_NE(nullptr, first);
    // The title of the inactive window is changed. The list must show the current title, which
    // reads "&1 " followed by a title that starts with its own space.
    first->GetActiveView()->GetDocument()->SetTitle(" OFFICE-表");

    struct Entry {
        std::string text;
        UINT state;
    };
    // Initialises popup 2, then keeps only the items whose ids are at or above IDW_FIRST_MDICHILD,
    // that is, the window list, each with its state.
    auto windowList = [&] {
        HMENU popup = GetSubMenu(GetMenu(m_main->m_hWnd), 2);
        m_main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 2);
        std::vector<Entry> entries;
        for (const ReadItem& item : ReadPopup(popup))
            if (item.id >= IDW_FIRST_MDICHILD)
                entries.push_back({item.text, GetMenuState(popup, item.id, MF_BYCOMMAND)});
        return entries;
    };
    std::vector<Entry> entries = windowList();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("&1  OFFICE-表", entries[0].text);
    EXPECT_EQ("&2 Pallit2", entries[1].text);
    // The inactive entry is neither greyed, disabled nor checked. The active one is checked and
    // enabled.
    EXPECT_EQ(0u, entries[0].state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), entries[1].state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));

    // Choosing the first entry from the open menu activates its window.
    // Window menu, opened with nothing highlighted: four commands, a separator, the list.
    PostMessageW(m_main->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 'w');
    for (int i = 0; i < 5; ++i)
        PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(m_main->m_hWnd, WM_CHAR, '\r', 0);
    PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0); // closes what is left open
    PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpMessages();
    EXPECT_EQ(first, m_main->MDIGetActive());
    entries = windowList();
    ASSERT_EQ(2u, entries.size());
    EXPECT_TRUE(entries[0].state & MF_CHECKED);
    EXPECT_FALSE(entries[1].state & MF_CHECKED);
}
