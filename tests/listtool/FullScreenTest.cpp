// Window placement, full screen both ways and the sliding floating toolbar. The floating bar's
// timers are driven by sending WM_TIMER; no test waits for a real tick.
#include <gtest/gtest.h>

#include "ListToolTestSupport.h"
#include "resources/listtool/resource.h"

namespace {

// The fixture opens the list dialog and stores the primary screen's size. Every full-screen
// rectangle in these tests is compared with that size.
class ListToolFullScreen : public ::testing::Test, public ListToolFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open()) << "is Nerix.ocx registered?";
        m_screen = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT WindowRect(HWND hwnd) const {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        return rc;
    }
    // A child's rectangle in the client coordinates of its parent.
    RECT ChildRect(HWND child) const {
        RECT rc = WindowRect(child);
        // A null source means screen coordinates. The count of 2 converts both corners of the
        // rectangle.
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    bool Topmost() const { return (m_dlg.GetExStyle() & WS_EX_TOPMOST) != 0; }
    // Placed among the topmost windows: topmost itself, or only topmost windows above it. (Wine
    // places a window that owns popups after them without marking it topmost.)
    bool InTopmostBand() const {
        if (Topmost())
            return true;
        // Walks up the Z order from the dialog. Any window above it that is not topmost means the
        // dialog is outside the band.
        for (HWND above = GetWindow(m_dlg.m_hWnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
            if (!(GetWindowLongPtrW(above, GWL_EXSTYLE) & WS_EX_TOPMOST))
                return false;
        // When this is reached, every window above is topmost. It still returns false when no
        // window is above at all.
        return GetWindow(m_dlg.m_hWnd, GW_HWNDPREV) != nullptr;
    }
    CFloatingToolBar& Bar() { return m_dlg.m_wndFloatingBar; }
    // The bar's top edge, in screen coordinates.
    int BarTop() { return static_cast<int>(WindowRect(Bar().m_hWnd).top); }
    // WM_TIMER is sent directly, so the bar's handler runs at once whether or not the real timer
    // is running.
    void Tick(UINT_PTR timer) { Bar().SendMessage(WM_TIMER, timer); }
    // Runs timer 100 until the slide ends (at most 8 steps); returns the tops seen after each.
    std::vector<int> Slide() {
        std::vector<int> tops;
        // There are always eight ticks. Ticks after the slide has ended leave the top unchanged,
        // so the vector always has eight entries.
        for (int i = 0; i < 8; ++i) {
            Tick(CFloatingToolBar::kSlideTimer);
            tops.push_back(BarTop());
        }
        return tops;
    }
    // Cursor check with the cursor away from the bar.
    void CheckCursorAway() {
        // The screen's centre is far below the bar, which sits at the top edge.
        SetCursorPos(m_screen.right / 2, m_screen.bottom / 2);
        Tick(CFloatingToolBar::kCheckTimer);
    }
    void EnterFullScreen() {
        // The same command enters and leaves full screen. Each direction is checked against the
        // state the control reports.
        Command(ID_FULL_SCREEN);
        ASSERT_TRUE(m_dlg.m_list.GetFullScreen());
    }
    void LeaveFullScreen() {
        Command(ID_FULL_SCREEN);
        ASSERT_FALSE(m_dlg.m_list.GetFullScreen());
    }

    RECT m_screen = {};
};

} // namespace

TEST_F(ListToolFullScreen, SizingLaysOutTheToolbarAndTheListBelowIt) {
    ClearJournal();
    m_dlg.MoveWindow(100, 100, 800, 600);
    RECT client;
    m_dlg.GetClientRect(&client);
    // The toolbar is 24 pixels high, and the list fills the client area below it.
    EXPECT_EQ((RECT{0, 24, client.right, client.bottom}), ChildRect(m_dlg.m_list.m_hWnd));
    EXPECT_EQ((RECT{0, 0, client.right, 24}), ChildRect(m_dlg.m_wndToolBar.m_hWnd));
    std::vector<std::string> calls = Calls();
    // Each layout tells the control that the toolbar is shown.
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "SetToolBarShown(TRUE)"));

    // Minimised: nothing is laid out.
    ClearJournal();
    // Minimising sends sizing, but no layout runs, so the call is absent.
    m_dlg.ShowWindow(SW_MINIMIZE);
    calls = Calls();
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "SetToolBarShown(TRUE)"));
    m_dlg.ShowWindow(SW_RESTORE);

    // Being shown stores the window rectangle for full screen.
    m_dlg.ShowWindow(SW_HIDE);
    m_dlg.MoveWindow(120, 130, 700, 500);
    m_dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ((RECT{120, 130, 820, 630}), m_dlg.m_rcNormal);
}

TEST_F(ListToolFullScreen, ANormalWindowComesBackAtItsPlace30PixelsLower) {
    m_dlg.MoveWindow(100, 100, 800, 600);
    EnterFullScreen();
    // The window fills the whole primary screen.
    EXPECT_EQ(m_screen, WindowRect(m_dlg.m_hWnd));
    EXPECT_TRUE(InTopmostBand());
    // Full screen removes both the caption and the sizing frame.
    EXPECT_FALSE(m_dlg.GetStyle() & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(m_dlg.m_wndToolBar.IsButtonPressed(ID_FULL_SCREEN));
    // The list covers the whole window and is told the toolbar is not shown.
    EXPECT_EQ(m_screen, ChildRect(m_dlg.m_list.m_hWnd));
    EXPECT_TRUE(Bar().IsWindowVisible());
    EXPECT_TRUE(IsWindowEnabled(Bar().m_hWnd));
    // The bar lies above the full-screen window, which keeps the activation.
    bool barAbove = false;
    for (HWND above = GetWindow(m_dlg.m_hWnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        barAbove = barAbove || above == Bar().m_hWnd;
    EXPECT_TRUE(barAbove);
    EXPECT_EQ(m_dlg.m_hWnd, GetForegroundWindow());

    LeaveFullScreen();
    // Left, top and width come back unchanged, but the height is 30 pixels short: 600 becomes 570,
    // so the bottom is 670 and not 700.
    EXPECT_EQ((RECT{100, 100, 900, 670}), WindowRect(m_dlg.m_hWnd));
    EXPECT_FALSE(Topmost());
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION | WS_THICKFRAME), m_dlg.GetStyle() & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_FALSE(m_dlg.m_wndToolBar.IsButtonPressed(ID_FULL_SCREEN));
    EXPECT_FALSE(Bar().IsWindowVisible());
    EXPECT_FALSE(IsWindowEnabled(Bar().m_hWnd));
    RECT client;
    m_dlg.GetClientRect(&client);
    // The list is back below the 24-pixel toolbar.
    EXPECT_EQ((RECT{0, 24, client.right, client.bottom}), ChildRect(m_dlg.m_list.m_hWnd));
}

TEST_F(ListToolFullScreen, AMaximisedWindowComesBackMaximised) {
    // This is the rectangle stored when Open showed the window.
    RECT shown = m_dlg.m_rcNormal;
    m_dlg.ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(m_dlg.IsZoomed());
    EnterFullScreen();
    // The zoomed state is remembered, and the window is un-maximised before it takes the screen.
    EXPECT_TRUE(m_dlg.m_bWasZoomed);
    EXPECT_FALSE(m_dlg.IsZoomed());
    EXPECT_EQ(m_screen, WindowRect(m_dlg.m_hWnd));
    LeaveFullScreen();
    EXPECT_TRUE(m_dlg.IsZoomed());
    EXPECT_FALSE(Topmost());
    // Its restore rectangle is the one stored when the window was last shown.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(m_dlg.m_hWnd, &placement);
    // The restore rectangle is the one stored at show time, not the full-screen rectangle.
    EXPECT_EQ(shown, placement.rcNormalPosition);
    m_dlg.ShowWindow(SW_RESTORE);
    EXPECT_EQ(shown, WindowRect(m_dlg.m_hWnd));
}

TEST_F(ListToolFullScreen, TheSystemCommandAppliesTheControlsState) {
    m_dlg.MoveWindow(100, 100, 800, 600);
    SetResult("GetFullScreen", 1);
    // The low bits 0x3 do not stop the command from being recognised. The window follows what the
    // control reports through GetFullScreen; it does not simply toggle.
    m_dlg.SendMessage(WM_SYSCOMMAND, IDM_FULLSCREEN | 0x3);
    EXPECT_EQ(m_screen, WindowRect(m_dlg.m_hWnd));
    SetResult("GetFullScreen", 0);
    m_dlg.SendMessage(WM_SYSCOMMAND, IDM_FULLSCREEN);
    // Leaving through the system command restores the same rectangle, 30 pixels short, as leaving
    // through the toolbar.
    EXPECT_EQ((RECT{100, 100, 900, 670}), WindowRect(m_dlg.m_hWnd));
}

TEST_F(ListToolFullScreen, AControlThatStartsInFullScreenTakesTheScreenAtOnce) {
    Close();
    // Sets the control's default so that a new control reports full screen from the start. The
    // dialog is then reopened.
    Hook<PFN_NerixHookSetDefaultInt>("NerixHookSetDefaultInt")(NERIX_KIND_LIST, "GetFullScreen", 1);
    ASSERT_TRUE(Open());
    std::vector<std::string> calls = Calls();
    auto set = std::find(calls.begin(), calls.end(), "SetFullScreen(TRUE)");
    ASSERT_NE(calls.end(), set);
    // SetFullScreen(TRUE) comes before SetInitialFlag(FALSE), so full screen is applied while the
    // dialog is still initialising.
    EXPECT_LT(set, std::find(calls.begin(), calls.end(), "SetInitialFlag(FALSE)"));
    EXPECT_TRUE(m_dlg.m_wndToolBar.IsButtonPressed(ID_FULL_SCREEN));
    EXPECT_EQ(m_screen, WindowRect(m_dlg.m_hWnd));
    EXPECT_TRUE(Bar().IsWindowVisible());
}

TEST_F(ListToolFullScreen, TheFloatingBarSlidesInAndAfterThreeMissesOut) {
    EXPECT_EQ("Floating Tool Bar", WindowText(Bar().m_hWnd));
    // The bar has 23 buttons, as many as the main toolbar.
    EXPECT_EQ(23, Bar().m_wndToolBar.GetCount());
    EnterFullScreen();
    EXPECT_EQ(CFloatingToolBar::kSlideInFirst, Bar().m_nSlideState);
    // The bar starts with only one pixel row on screen: its top is -28 and its bottom is 1. It
    // reaches 4 pixels past each side of the screen.
    EXPECT_EQ((RECT{-4, -28, m_screen.right + 4, 1}), WindowRect(Bar().m_hWnd));
    // Inside the bar, the toolbar runs from -1 to 23 and is 8 pixels wider than the screen.
    EXPECT_EQ((RECT{0, -1, m_screen.right + 8, 23}), ChildRect(Bar().m_wndToolBar.m_hWnd));

    // Each tick moves the bar down 3 pixels, from -28 through -25 to -4 after the eighth tick. The
    // slide ends there.
    EXPECT_EQ((std::vector<int>{-25, -22, -19, -16, -13, -10, -7, -4}), Slide());
    EXPECT_EQ(CFloatingToolBar::kShown, Bar().m_nSlideState);
    // KillTimer returns false for a timer that is not running. So the slide timer has stopped, and
    // the check timer is still running.
    EXPECT_FALSE(KillTimer(Bar().m_hWnd, CFloatingToolBar::kSlideTimer));
    EXPECT_TRUE(KillTimer(Bar().m_hWnd, CFloatingToolBar::kCheckTimer));
    // Shown: further slide ticks do nothing.
    Tick(CFloatingToolBar::kSlideTimer);
    EXPECT_EQ(-4, BarTop());

    // The bar slides out only on the third check in a row with the cursor away. After two, it is
    // still shown.
    CheckCursorAway();
    CheckCursorAway();
    EXPECT_EQ(CFloatingToolBar::kShown, Bar().m_nSlideState);
    CheckCursorAway();
    EXPECT_EQ(CFloatingToolBar::kSlideOutFirst, Bar().m_nSlideState);
    // The bar slides out in the same 3-pixel steps, from -4 back to -28.
    EXPECT_EQ((std::vector<int>{-7, -10, -13, -16, -19, -22, -25, -28}), Slide());
    EXPECT_EQ(CFloatingToolBar::kHidden, Bar().m_nSlideState);
    EXPECT_FALSE(KillTimer(Bar().m_hWnd, CFloatingToolBar::kSlideTimer));

    // Touching the one pixel at the top edge brings it down again.
    Bar().SendMessage(WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(10, 0));
    EXPECT_EQ(CFloatingToolBar::kSlideInFirst, Bar().m_nSlideState);
    // The slide timer is running again.
    EXPECT_TRUE(KillTimer(Bar().m_hWnd, CFloatingToolBar::kSlideTimer));
}

TEST_F(ListToolFullScreen, TheCursorOverTheBarStartsTheCountAgain) {
    EnterFullScreen();
    Slide();
    POINT inside = {m_screen.right / 2, 10};
    SetCursorPos(inside.x, inside.y);
    POINT now;
    GetCursorPos(&now);
    // Some displays clamp or move the cursor, so the test skips when it cannot place the cursor.
    if (now.x != inside.x || now.y != inside.y)
        GTEST_SKIP() << "the cursor cannot be placed on this display";
    CheckCursorAway();
    CheckCursorAway();
    SetCursorPos(inside.x, inside.y);
    Tick(CFloatingToolBar::kCheckTimer);
    // A check with the cursor over the bar resets the count to zero. Three more checks away are
    // then needed.
    EXPECT_EQ(0, Bar().m_nOutsideCount);
    CheckCursorAway();
    CheckCursorAway();
    EXPECT_EQ(CFloatingToolBar::kShown, Bar().m_nSlideState);
    CheckCursorAway();
    EXPECT_EQ(CFloatingToolBar::kSlideOutFirst, Bar().m_nSlideState);
}

TEST_F(ListToolFullScreen, ANonClientMoveDuringTheSlideOutDoesNotReverseIt) {
    EnterFullScreen();
    Slide();
    // The third check starts the slide out. The two ticks below bring the state to
    // kSlideOutFirst+2.
    for (int i = 0; i < 3; ++i)
        CheckCursorAway();
    Tick(CFloatingToolBar::kSlideTimer);
    Tick(CFloatingToolBar::kSlideTimer);
    int top = BarTop();
    // A move at the top edge while the bar slides out leaves the state alone. The next tick keeps
    // moving the bar up 3 pixels.
    Bar().SendMessage(WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(10, 0));
    EXPECT_EQ(CFloatingToolBar::kSlideOutFirst + 2, Bar().m_nSlideState);
    Tick(CFloatingToolBar::kSlideTimer);
    EXPECT_EQ(top - 3, BarTop());
    // Nor does it during the slide in.
    Bar().m_nSlideState = CFloatingToolBar::kSlideInFirst + 4;
    Bar().SendMessage(WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(10, 0));
    EXPECT_EQ(CFloatingToolBar::kSlideInFirst + 4, Bar().m_nSlideState);
}

TEST_F(ListToolFullScreen, LeavingFullScreenStopsTheSlideWhereItIs) {
    EnterFullScreen();
    Tick(CFloatingToolBar::kSlideTimer);
    Tick(CFloatingToolBar::kSlideTimer);
    LeaveFullScreen();
    // Leaving full screen keeps the state at kSlideInFirst+2 and stops both timers.
    EXPECT_EQ(CFloatingToolBar::kSlideInFirst + 2, Bar().m_nSlideState);
    EXPECT_FALSE(KillTimer(Bar().m_hWnd, CFloatingToolBar::kSlideTimer));
    EXPECT_FALSE(KillTimer(Bar().m_hWnd, CFloatingToolBar::kCheckTimer));
    // Entering again starts from the top.
    EnterFullScreen();
    EXPECT_EQ(CFloatingToolBar::kSlideInFirst, Bar().m_nSlideState);
    // Entering again resets both the state and the stored top, -28.
    EXPECT_EQ(-28, Bar().m_nTop);
}

TEST_F(ListToolFullScreen, BothToolbarsShowTheSameStatesAfterSyncButtons) {
    // For each button by index, only the enabled, pressed and hidden bits are collected. Other
    // state bits may differ between the two toolbars.
    auto states = [](CDialogToolBar& bar) {
        std::vector<LRESULT> s;
        for (int i = 0; i < bar.GetCount(); ++i) {
            TBBUTTON b = {};
            bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
            s.push_back(b.fsState & (TBSTATE_ENABLED | TBSTATE_PRESSED | TBSTATE_HIDDEN));
        }
        return s;
    };
    EnterFullScreen();
    // Sliding in copied the states.
    EXPECT_EQ(states(m_dlg.m_wndToolBar), states(Bar().m_wndToolBar));
    Slide();
    // The main toolbar changes while the bar is shown; the next check copies the change.
    SetResultText("ItemName", "PC-A");
    SetResult("Disconnected", 0);
    SetResult("GetItemCount", 5);
    SetResult("GetConnectedCount", 5);
    Fire(NXLIST_CURRENTCHANGED);
    // These changes are made to the main toolbar only, so the two toolbars differ until the next
    // check copies the states.
    m_dlg.m_wndToolBar.SendMessage(TB_HIDEBUTTON, ID_APP_ABOUT, MAKELONG(TRUE, 0));
    m_dlg.m_wndToolBar.PressButton(ID_AUTO_SCROLL, TRUE);
    EXPECT_NE(states(m_dlg.m_wndToolBar), states(Bar().m_wndToolBar));
    Tick(CFloatingToolBar::kCheckTimer);
    EXPECT_EQ(states(m_dlg.m_wndToolBar), states(Bar().m_wndToolBar));
    EXPECT_FALSE(Bar().m_wndToolBar.IsButtonEnabled(ID_ITEM_CONNECT));
    EXPECT_TRUE(Bar().m_wndToolBar.IsButtonPressed(ID_FULL_SCREEN));
}

TEST_F(ListToolFullScreen, TheFloatingBarsButtonsAndTooltipsAreTheMainDialogs) {
    ClearJournal();
    // Commands from the bar reach the dialog's handlers. The first two control calls are these
    // commands.
    Bar().SendMessage(WM_COMMAND, ID_ITEM_CONNECT, 0);
    Bar().SendMessage(WM_COMMAND, ID_DELETE_ALL, 0);
    EXPECT_EQ((std::vector<std::string>{"Connect(TRUE,-1,-1)", "DeleteAll()"}), FirstCalls(2));

    // A tooltip request is built for ID_FULL_SCREEN as if it came from the bar's own tooltip
    // window. The bar answers TRUE and supplies the main dialog's text.
    HWND tips = reinterpret_cast<HWND>(Bar().m_wndToolBar.SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(nullptr, tips);
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = tips;
    info.hdr.idFrom = ID_FULL_SCREEN;
    info.hdr.code = TTN_GETDISPINFOA;
    EXPECT_EQ(TRUE, Bar().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
    ASSERT_NE(nullptr, info.lpszText);
    EXPECT_EQ("全画面表示 (Alt+F)", std::string(info.lpszText));
}

namespace {

// Windows above hwnd in the Z order.
bool Above(HWND upper, HWND lower) {
    // Walks up from lower. It returns true when upper appears anywhere above it.
    for (HWND h = GetWindow(lower, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
        if (h == upper)
            return true;
    return false;
}

// A real click of the left button at a screen point.
void ClickAt(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Without MOUSEEVENTF_MOVE, the button events happen at the position SetCursorPos set.
    SendInput(2, in, sizeof(INPUT));
    // Pumps for about 200 milliseconds, in twenty rounds of 10 milliseconds.
    for (int i = 0; i < 20; ++i) {
        PumpMessages();
        Sleep(10); // the injected input reaches the queue asynchronously
    }
}

} // namespace

TEST_F(ListToolFullScreen, AfterACommandFromTheFloatingBarItStaysAboveTheListAndComesBackAtTheEdge) {
    m_dlg.MoveWindow(100, 100, 800, 600);
    EnterFullScreen();
    Slide();
    ASSERT_EQ(-4, BarTop());
    RECT button;
    int index = Bar().m_wndToolBar.CommandToIndex(ID_AUTO_SCROLL);
    Bar().m_wndToolBar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    // The button rectangle is in toolbar client coordinates. It is mapped to the screen so the
    // click lands on the button.
    MapWindowPoints(Bar().m_wndToolBar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
    POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // The bar's top is -4, so the button's centre must still be on screen to be clickable.
    ASSERT_GE(centre.y, 0);
    ASSERT_EQ(Bar().m_wndToolBar.m_hWnd, WindowFromPoint(centre));

    // The control reports that auto scroll is off, so the click must turn it on.
    SetResult("GetAutoScroll", 0);
    ClearJournal();
    ClickAt(centre);
    std::vector<std::string> calls = Calls();
    ASSERT_NE(calls.end(), std::find(calls.begin(), calls.end(), "SetAutoScroll(TRUE)")) << "the click missed";
    // The bar's own check brings the dialog forward: the bar stays above it.
    Tick(CFloatingToolBar::kCheckTimer);
    EXPECT_TRUE(Above(Bar().m_hWnd, m_dlg.m_hWnd));
    EXPECT_EQ(Bar().m_wndToolBar.m_hWnd, WindowFromPoint(centre));

    // It slides out with the cursor away and comes down again when the top edge is touched.
    for (int i = 0; i < 3; ++i)
        CheckCursorAway();
    Slide();
    ASSERT_EQ(CFloatingToolBar::kHidden, Bar().m_nSlideState);
    EXPECT_TRUE(Above(Bar().m_hWnd, m_dlg.m_hWnd));
    // Once the bar is hidden, its one visible row at y 0 is the window found there.
    POINT edge = {m_screen.right / 2, 0};
    EXPECT_EQ(Bar().m_hWnd, WindowFromPoint(edge));
    // The cursor is moved away first, so that the absolute move below is a real move onto the
    // edge.
    SetCursorPos(edge.x, edge.y + 200);
    PumpMessages();
    INPUT move = {};
    move.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 across the primary screen. For a screen 1920 pixels
    // wide, x 960 becomes 960*65535/1919, which is 32784.
    move.mi.dx = edge.x * 65535 / (m_screen.right - 1);
    move.mi.dy = 0;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof(INPUT));
    // Waits up to about 200 milliseconds for the state to leave kHidden.
    for (int i = 0; i < 20 && Bar().m_nSlideState == CFloatingToolBar::kHidden; ++i) {
        PumpMessages();
        Sleep(10);
    }
    // Coming down: sliding in, or already all the way down when the slide's timers ran meanwhile.
    int state = Bar().m_nSlideState;
    EXPECT_TRUE(state == CFloatingToolBar::kShown ||
                (state >= CFloatingToolBar::kSlideInFirst && state <= CFloatingToolBar::kSlideInLast))
        << state;
}

TEST_F(ListToolFullScreen, MaximisedToFullScreenAndBackGivesTheSameLayout) {
    m_dlg.ShowWindow(SW_MAXIMIZE);
    PumpMessages();
    ASSERT_TRUE(m_dlg.IsZoomed());
    struct Layout {
        RECT window, client, list, toolBar;
    };
    // Takes the window, client, list and toolbar rectangles, so that layouts before and after full
    // screen can be compared.
    auto layout = [&] {
        Layout l;
        l.window = WindowRect(m_dlg.m_hWnd);
        m_dlg.GetClientRect(&l.client);
        l.list = ChildRect(m_dlg.m_list.m_hWnd);
        l.toolBar = ChildRect(m_dlg.m_wndToolBar.m_hWnd);
        return l;
    };
    Layout before = layout();
    EXPECT_EQ((RECT{0, 24, before.client.right, before.client.bottom}), before.list);
    EnterFullScreen();
    PumpMessages();
    LeaveFullScreen();
    PumpMessages();
    Layout after = layout();
    // Going from maximised to full screen and back gives exactly the same window, client and child
    // rectangles.
    EXPECT_EQ(before.window, after.window);
    EXPECT_EQ(before.client, after.client);
    EXPECT_EQ(before.list, after.list);
    EXPECT_EQ(before.toolBar, after.toolBar);
    // The list's right edge is the client's, inside the screen.
    RECT list = WindowRect(m_dlg.m_list.m_hWnd);
    EXPECT_LE(list.right, m_screen.right);
}
