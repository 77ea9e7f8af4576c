// Leak loops: frames, dialogs, control bars and the controls of a dialog created and destroyed
// 1,000 times each; GDI objects, USER objects and kernel handles must not grow. The counters
// themselves are checked against objects made for the purpose, so a loop never passes without
// counting.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "GdiCount.h"
#include "MessagePump.h"
#include "TestApp.h"
#include "framework/Dialog.h"
#include "framework/StatusBar.h"
#include "framework/ToolBar.h"

using testing_gdi::CountResources;
using testing_gdi::ExpectNoGrowth;

namespace {

constexpr UINT IDD_LEAKFORM = 210;
constexpr int kTimes = 1000;

// A top-level frame with a toolbar and a status bar of its own.
class CBarFrame : public CFrameWnd {
public:
    int OnCreate(LPCREATESTRUCTW cs) override {
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        static const UINT kPanes[] = {ID_SEPARATOR};
        if (!m_tools.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
            !m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM) || !m_status.SetIndicators(kPanes, 1))
            return -1;
        return 0;
    }
    CToolBar m_tools;
    CStatusBar m_status;
};

} // namespace

TEST(Leaks, TheCountersSeeWhatIsMadeForThem) {
    // One brush, two windows, one menu and one event: counted while they live, gone after.
    // The first round is a warm-up (the platform makes handles of its own then); the anchor
    // keeps the window the platform adds while a thread has a top-level window (its input
    // method's).
    HWND anchor = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    for (int round = 0; round < 2; ++round) {
        testing_gdi::SResourceCounts before = CountResources();
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, window, nullptr, nullptr, nullptr);
        HMENU menu = CreateMenu();
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        testing_gdi::SResourceCounts during = CountResources();
        CloseHandle(event);
        DestroyMenu(menu);
        DestroyWindow(child);
        DestroyWindow(window);
        DeleteObject(brush);
        testing_gdi::SResourceCounts after = CountResources();
        if (round == 0)
            continue;
        EXPECT_EQ(before.gdi + 1, during.gdi);
        EXPECT_EQ(before.user + 3, during.user);
        EXPECT_EQ(before.kernel + 1, during.kernel);
        EXPECT_EQ(before.gdi, after.gdi);
        EXPECT_EQ(before.user, after.user);
        EXPECT_EQ(before.kernel, after.kernel);
    }
    DestroyWindow(anchor);
}

// Each loop is a test of its own, so that each has the whole time-out.
TEST(Leaks, Frames) {
    TestApp app; // the resources and the window classes
    ExpectNoGrowth("frame", kTimes, [] {
        CFrameWnd* frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW, nullptr));
        frame->DestroyWindow(); // deletes the object
    });
    PumpMessages();
}

TEST(Leaks, FramesWithControlBars) {
    TestApp app;
    ExpectNoGrowth("frame with control bars", kTimes, [] {
        CBarFrame* frame = new CBarFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW, nullptr));
        frame->RecalcLayout();
        frame->m_status.SetPaneText(0, "準備完了");
        frame->DestroyWindow();
    });
    PumpMessages();
}

TEST(Leaks, Dialogs) {
    TestApp app;
    ExpectNoGrowth("modeless dialog", kTimes, [] {
        CDialog dialog(IDD_LEAKFORM);
        ASSERT_TRUE(dialog.Create(IDD_LEAKFORM, nullptr));
        dialog.DestroyWindow();
    });
    PumpMessages();
}

TEST(Leaks, ControlsInADialog) {
    TestApp app;
    CDialog host(IDD_LEAKFORM);
    ASSERT_TRUE(host.Create(IDD_LEAKFORM, nullptr));
    static const wchar_t* const kClasses[] = {L"EDIT",      L"BUTTON",         L"LISTBOX",       L"COMBOBOX",
                                              WC_LISTVIEWW, TOOLBARCLASSNAMEW, STATUSCLASSNAMEW, PROGRESS_CLASSW,
                                              WC_TREEVIEWW, TRACKBAR_CLASSW};
    ExpectNoGrowth("controls in a dialog", kTimes, [&] {
        for (const wchar_t* cls : kClasses) {
            HWND control = CreateWindowExW(0, cls, L"表", WS_CHILD | WS_VISIBLE, 5, 5, 60, 20, host.m_hWnd,
                                           reinterpret_cast<HMENU>(2000), nullptr, nullptr);
            ASSERT_NE(nullptr, control);
            SendMessageW(control, WM_SETFONT, SendMessageW(host.m_hWnd, WM_GETFONT, 0, 0), FALSE);
            DestroyWindow(control);
        }
    });
    host.DestroyWindow();
    PumpMessages();
}
