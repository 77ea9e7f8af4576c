// Start-up of the list tool and its main dialog: application object, layout, command line,
// system menu, about box, help.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <winsock2.h>

#include "ListToolTestSupport.h"
#include "ModalWatch.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "framework/TextCodec.h"
#include "listtool/ListToolApp.h"
#include "resources/listtool/resource.h"
#include "sysutil/Help.h"

namespace {

// The tests call InitInstance on this object directly.
CListToolApp s_app; // the one application object of the test program

// --- windows of this thread found from inside a modal loop ---------------------------------

struct FoundWindow {
    const char* title;
    HWND hwnd;
};

// Called once for each top-level window of the thread. It stops at the first visible window whose
// text is exactly the title; returning FALSE ends the enumeration.
BOOL CALLBACK FindByTitle(HWND hwnd, LPARAM param) {
    FoundWindow* found = reinterpret_cast<FoundWindow*>(param);
    if (IsWindowVisible(hwnd) && WindowText(hwnd) == found->title) {
        found->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadWindow(const char* title) {
    FoundWindow found = {title, nullptr};
    // Only top-level windows of this thread are searched. The result is null when none matches.
    EnumThreadWindows(GetCurrentThreadId(), FindByTitle, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

// What the about box showed before the timer procedure below closed it.
struct AboutSeen {
    bool seen = false;
    std::string version;
    HWND owner = nullptr;
    std::string okText;
    RECT rect = {};
} s_about;

// Ticks every 10 milliseconds while the modal loop runs, and returns early until the box exists.
// It then kills its own timer, records what the box shows and posts IDOK. The box closes after
// this procedure has returned.
void CALLBACK CloseAboutBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND about = FindThreadWindow("PallitList ﾊﾞｰｼﾞｮﾝ情報");
    if (!about)
        return;
    KillTimer(nullptr, id);
    s_about.seen = true;
    s_about.version = WindowText(GetDlgItem(about, IDC_MODULE_VERSION));
    s_about.okText = WindowText(GetDlgItem(about, IDOK));
    s_about.owner = GetWindow(about, GW_OWNER);
    GetWindowRect(about, &s_about.rect);
    PostMessageW(about, WM_COMMAND, IDOK, 0);
}

// Runs send() and answers the about box it opens; false when none opened.
template <class Send> bool AnswerAboutBox(Send send) {
    // Clears the previous result, so that a box that never opens reads as false.
    s_about = AboutSeen();
    CModalWatch watch([] { return s_about.seen; });
    // A thread timer with no window. Its ticks are dispatched by the modal loop that send()
    // enters.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, CloseAboutBox);
    send();
    // The timer is killed even when no box appeared. In that case the result is false.
    KillTimer(nullptr, timer);
    return s_about.seen;
}

std::vector<std::string> s_helpPaths;
std::vector<std::pair<UINT, ULONG_PTR>> s_helpRequests;
HWND s_helpOwner = nullptr;

// Used as the help function. It records the owner, path, command and data, and reports success
// without showing anything.
BOOL RecordHelp(HWND owner, const char* path, UINT command, ULONG_PTR data) {
    s_helpOwner = owner;
    s_helpPaths.push_back(path);
    s_helpRequests.push_back({command, data});
    return TRUE;
}

class ListToolDialog : public ::testing::Test, public ListToolFixture {};

} // namespace

// --- application object ------------------------------------------------------------------------

namespace {

struct ModalSeen {
    bool seen = false;
    bool mainWindowIsDialog = false;
    bool hasBigIcon = false;
} s_modal;

// Closes the main dialog once it appears. While it runs, it checks that the application's main
// window is this dialog and that the dialog has a big icon.
void CALLBACK CloseMainDialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND main = FindThreadWindow(" Nerix リストツール");
    if (!main)
        return;
    KillTimer(nullptr, id);
    s_modal.seen = true;
    s_modal.mainWindowIsDialog = GetApp()->m_pMainWnd && GetApp()->m_pMainWnd->m_hWnd == main;
    s_modal.hasBigIcon = SendMessageW(main, WM_GETICON, ICON_BIG, 0) != 0;
    PostMessageW(main, WM_CLOSE, 0, 0);
}

std::string s_boxText;
int RecordBox(HWND, const char* text, const char*, UINT) {
    s_boxText = text;
    return IDOK;
}

// Always fails, returning a version-not-supported code from socket start-up.
int RefuseSockets(WORD, void*) {
    return WSAVERNOTSUPPORTED;
}

} // namespace

TEST(ListToolApp, RunsTheMainDialogModallyAndEndsWhenItCloses) {
    s_modal = ModalSeen();
    CModalWatch watch([] { return s_modal.seen; });
    UINT_PTR timer = SetTimer(nullptr, 0, 10, CloseMainDialog);
    // InitInstance returns FALSE once the modal dialog has closed.
    EXPECT_FALSE(s_app.InitInstance());
    KillTimer(nullptr, timer);
    EXPECT_TRUE(s_modal.seen);
    EXPECT_TRUE(s_modal.mainWindowIsDialog);
    EXPECT_TRUE(s_modal.hasBigIcon);
    // The dialog lived on InitInstance's stack: nothing may point at it afterwards.
    EXPECT_EQ(nullptr, s_app.m_pMainWnd);
    EXPECT_EQ(nullptr, FindThreadWindow(" Nerix リストツール"));
}

TEST(ListToolApp, ASocketFailureShowsTheMessageAndNoWindow) {
    s_boxText.clear();
    SetMessageBoxHook(RecordBox);
    SetSocketStartupForTest(RefuseSockets);
    // The timer is set although no dialog is expected. seen stays false if none appears.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, CloseMainDialog);
    s_modal = ModalSeen();
    EXPECT_FALSE(s_app.InitInstance());
    KillTimer(nullptr, timer);
    // These tests have no fixture, so the hooks are removed here before the checks.
    SetSocketStartupForTest(nullptr);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ("Windows ｿｹｯﾄの初期化に失敗しました。", s_boxText);
    EXPECT_FALSE(s_modal.seen);
}

// --- the dialog --------------------------------------------------------------------------------

TEST_F(ListToolDialog, HostsTheListBelowTheToolbarAndInitialisesTheControlInOrder) {
    ASSERT_TRUE(Open()) << "is Nerix.ocx registered?";
    EXPECT_EQ(" Nerix リストツール", Title());
    EXPECT_EQ(IDC_LIST, m_dlg.m_list.GetDlgCtrlID());
    RECT client, list, bar;
    m_dlg.GetClientRect(&client);
    GetWindowRect(m_dlg.m_list.m_hWnd, &list);
    GetWindowRect(m_dlg.m_wndToolBar.m_hWnd, &bar);
    MapWindowPoints(nullptr, m_dlg.m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    MapWindowPoints(nullptr, m_dlg.m_hWnd, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ((RECT{0, 24, client.right, client.bottom}), list);
    EXPECT_EQ((RECT{0, 0, client.right, 24}), bar);
    // The toolbar's control id is 1000.
    EXPECT_EQ(1000, m_dlg.m_wndToolBar.GetDlgCtrlID());
    EXPECT_EQ(23, m_dlg.m_wndToolBar.GetCount());
    EXPECT_TRUE(m_dlg.m_wndToolBar.GetStyle() & TBSTYLE_FLAT);
    EXPECT_FALSE(m_dlg.m_wndFloatingBar.IsWindowVisible());
    // Both window icons are the program's icon 129.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    EXPECT_EQ(icon, m_dlg.m_hIcon);
    EXPECT_EQ(reinterpret_cast<LRESULT>(icon), m_dlg.SendMessage(WM_GETICON, ICON_BIG));
    EXPECT_EQ(reinterpret_cast<LRESULT>(icon), m_dlg.SendMessage(WM_GETICON, ICON_SMALL));
    EXPECT_EQ(reinterpret_cast<LRESULT>(icon), m_dlg.SendMessage(WM_QUERYDRAGICON));
    // The control is asked for its states, then told once that it is not the initial one.
    std::vector<std::string> calls = Calls();
    auto setInitial = std::find(calls.begin(), calls.end(), "SetInitialFlag(FALSE)");
    ASSERT_NE(calls.end(), setInitial);
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "SetInitialFlag(FALSE)"));
    // std::find returns end() for a missing call. end() comes after setInitial, so a query that
    // never happened also fails this check.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "GetFullScreen()"), setInitial);
    EXPECT_LT(std::find(calls.begin(), calls.end(), "GetAutoScroll()"), setInitial);
    // The control is not full screen by default, so full screen is never set.
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "SetFullScreen(TRUE)"));
}

// The argument is what follows the program path and blanks. It is trimmed and upper-cased. The
// program path is matched without regard to case. When the path is missing, empty or names another
// file, the result is empty.
TEST(ListToolCommandLine, TheArgumentFollowsTheQuotedProgramPathAndABlank) {
    struct Case {
        const char* commandLine;
        const char* programPath;
        const char* expected;
    } cases[] = {
        {"\"C:\\Tools\\NerixList.exe\"", "C:\\Tools\\NerixList.exe", ""},
        {"\"C:\\Tools\\NerixList.exe\" c:\\lists\\office.nxl", "C:\\Tools\\NerixList.exe", "C:\\LISTS\\OFFICE.NXL"},
        {"\"C:\\Tools\\NerixList.exe\"    ", "C:\\Tools\\NerixList.exe", ""},
        {"\"C:\\Tools\\NerixList.exe\"  c:\\a.nxl  ", "C:\\Tools\\NerixList.exe", "C:\\A.NXL"},
        // Upper case is multibyte-aware: the trail byte 0x5C of 表 and ソ is no backslash.
        {"\"C:\\表ソ\\NerixList.exe\" c:\\表ソ\\pc.nxl", "C:\\表ソ\\NerixList.exe", "C:\\表ソ\\PC.NXL"},
        // Quotation marks around the argument are kept.
        {"\"C:\\Tools\\NerixList.exe\" \"c:\\my lists\\a.nxl\"", "C:\\Tools\\NerixList.exe", "\"C:\\MY LISTS\\A.NXL\""},
        // The file name is found whatever its case on the command line.
        {"\"c:\\tools\\nerixlist.EXE\" x.nxl", "C:\\Tools\\NerixList.exe", "X.NXL"},
        // The program's name does not occur, or there is no program path: nothing.
        {"\"C:\\Tools\\Other.exe\" c:\\a.nxl", "C:\\Tools\\NerixList.exe", ""},
        {"\"C:\\Tools\\NerixList.exe\" c:\\a.nxl", "", ""},
        {"\"C:\\Tools\\NerixList.exe\" c:\\a.nxl", "C:\\Tools\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(c.expected, CListToolDlg::ParseOpenPath(c.commandLine, c.programPath).Str());
    }
}

TEST_F(ListToolDialog, WithoutAnArgumentNoTimerRunsAndNothingIsOpened) {
    for (const char* line : {"\"C:\\Tools\\NerixList.exe\"", "\"C:\\Tools\\NerixList.exe\"     "}) {
        SCOPED_TRACE(line);
        // The test command line replaces the real one.
        m_dlg.m_strTestCommandLine = line;
        ASSERT_TRUE(Open());
        EXPECT_TRUE(m_dlg.m_strOpenPath.IsEmpty());
        // KillTimer fails, so the open timer was never started.
        EXPECT_FALSE(KillTimer(m_dlg.m_hWnd, CListToolDlg::kOpenTimer));
        for (const std::string& call : Calls())
            EXPECT_EQ(std::string::npos, call.find("OpenList")) << call;
        Close();
    }
}

TEST_F(ListToolDialog, TheListNamedOnTheCommandLineIsOpenedAtTheFirstTickOfTimer1) {
    m_dlg.m_strTestCommandLine = "\"C:\\Program Files\\Nerix\\NerixList.exe\" c:\\lists\\表office.nxl";
    m_dlg.m_strTestProgramPath = "C:\\Program Files\\Nerix\\NerixList.exe";
    ASSERT_TRUE(Open());
    // The path is upper-cased when the dialog opens, and the non-ASCII character is kept. Nothing
    // is opened yet.
    EXPECT_EQ("C:\\LISTS\\表OFFICE.NXL", m_dlg.m_strOpenPath.Str());
    for (const std::string& call : Calls())
        EXPECT_EQ(std::string::npos, call.find("OpenList")) << call;
    ClearJournal();
    // Sending WM_TIMER runs the open at once.
    m_dlg.SendMessage(WM_TIMER, CListToolDlg::kOpenTimer);
    EXPECT_EQ((std::vector<std::string>{"OpenList(\"C:\\LISTS\\表OFFICE.NXL\",FALSE)"}), Calls());
    // The timer ran once: it is gone.
    EXPECT_FALSE(KillTimer(m_dlg.m_hWnd, CListToolDlg::kOpenTimer));
}

TEST_F(ListToolDialog, TheSystemMenuEndsWithTheAboutItemThatOpensTheAboutBox) {
    ASSERT_TRUE(Open());
    // FALSE returns the window's current system menu, not a fresh copy.
    HMENU menu = GetSystemMenu(m_dlg.m_hWnd, FALSE);
    int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    // A separator comes just before the last item.
    EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(IDM_ABOUTBOX, static_cast<int>(GetMenuItemID(menu, count - 1)));
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 128, MF_BYPOSITION);
    EXPECT_EQ("PallitList のﾊﾞｰｼﾞｮﾝ情報(&A)...", Narrow(text).Str());

    // The system command (its low four bits do not count) and the toolbar's about command.
    for (WPARAM command : {WPARAM{IDM_ABOUTBOX}, WPARAM{IDM_ABOUTBOX | 0x7}}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(AnswerAboutBox([&] { m_dlg.SendMessage(WM_SYSCOMMAND, command, 0); }));
        // The about box shows this module version and is owned by the dialog.
        EXPECT_EQ("Module version: 7.0.1.0", s_about.version);
        EXPECT_EQ(m_dlg.m_hWnd, s_about.owner);
    }
    EXPECT_TRUE(AnswerAboutBox([&] { Command(ID_APP_ABOUT); }));
    EXPECT_EQ("Module version: 7.0.1.0", s_about.version);
    EXPECT_EQ("OK", s_about.okText);
}

TEST_F(ListToolDialog, TheAboutBoxIsCentredOnTheDialog) {
    ASSERT_TRUE(Open());
    // Two positions and sizes. The box must be centred on each.
    for (RECT place : {RECT{100, 100, 900, 700}, RECT{300, 150, 900, 550}}) {
        SCOPED_TRACE(place.left);
        m_dlg.MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top);
        ASSERT_TRUE(AnswerAboutBox([&] { Command(ID_APP_ABOUT); }));
        const RECT& box = s_about.rect;
        // Halving with integers can round differently, so a difference of one pixel is allowed.
        EXPECT_LE(abs((box.left + box.right) / 2 - (place.left + place.right) / 2), 1) << box;
        EXPECT_LE(abs((box.top + box.bottom) / 2 - (place.top + place.bottom) / 2), 1) << box;
    }
}

TEST_F(ListToolDialog, TheHelpButtonAsksForTopic99OfTheHelpFileBesideTheProgram) {
    ASSERT_TRUE(Open());
    s_helpPaths.clear();
    s_helpRequests.clear();
    // The previous help function is restored after the commands.
    WinHelpFunction previous = SetWinHelpFunction(RecordHelp);
    CString dir;
    ASSERT_TRUE(GetModuleDirectory(dir));
    const std::string helpFile = (dir + "\\NerixHlp.hlp").Str(); // WinHelp is asked only for a file that is there
    // An empty file is created beside the program, so the help request can find a file.
    CloseHandle(CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Command(ID_CONTEXT_HELP);
    // The framework's help path shows nothing.
    Command(ID_HELP);
    s_app.WinHelp(0, HELP_CONTEXT);
    SetWinHelpFunction(previous);
    DeleteFileA(helpFile.c_str());
    // Exactly one request is recorded, the one from context help. ID_HELP and the direct WinHelp
    // call add none.
    EXPECT_EQ((std::vector<std::string>{(dir + "\\NerixHlp.hlp").Str()}), s_helpPaths);
    EXPECT_EQ((std::vector<std::pair<UINT, ULONG_PTR>>{{HELP_CONTEXT, 99}}), s_helpRequests);
    EXPECT_EQ(m_dlg.m_hWnd, s_helpOwner);
}

// Keys and commands that may end the program: only closing the window does.
TEST(ListToolEnding, EnterAndEscapeDoNothingAndOnlyClosingEndsTheDialog) {
    struct Case {
        const char* name;
        bool ends;
        std::function<void(ListToolFixture&)> act;
    };
    // A key press through the dialog's message filter, as its modal loop runs it.
    auto press = [](ListToolFixture& f, HWND target, UINT vk, bool alt) {
        BYTE keys[256], saved[256];
        GetKeyboardState(saved);
        memcpy(keys, saved, sizeof(keys));
        keys[VK_MENU] = alt ? 0x80 : 0;
        SetKeyboardState(keys);
        // Repeat count 1. With Alt, bit 29 (the context code) is also set, as in a real
        // WM_SYSKEYDOWN.
        MSG msg = {target, static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), vk, alt ? 0x20000001 : 1, 0, {0, 0}};
        // A true result means the filter used up the key. Otherwise the key is translated and
        // dispatched, as the message loop would.
        if (!f.m_dlg.PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        PumpMessages();
        SetKeyboardState(saved);
    };
    const Case cases[] = {
        {"Enter in the list", false, [&](ListToolFixture& f) { press(f, f.m_dlg.m_list.m_hWnd, VK_RETURN, false); }},
        {"Esc in the list", false, [&](ListToolFixture& f) { press(f, f.m_dlg.m_list.m_hWnd, VK_ESCAPE, false); }},
        {"Enter on the toolbar", false,
         [&](ListToolFixture& f) { press(f, f.m_dlg.m_wndToolBar.m_hWnd, VK_RETURN, false); }},
        {"Esc on the dialog", false, [&](ListToolFixture& f) { press(f, f.m_dlg.m_hWnd, VK_ESCAPE, false); }},
        {"IDOK", false, [](ListToolFixture& f) { f.m_dlg.SendMessage(WM_COMMAND, IDOK); }},
        {"IDCANCEL", false, [](ListToolFixture& f) { f.m_dlg.SendMessage(WM_COMMAND, IDCANCEL); }},
        {"system menu Close", true, [](ListToolFixture& f) { f.m_dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
        {"Alt+F4", true, [&](ListToolFixture& f) { press(f, f.m_dlg.m_list.m_hWnd, VK_F4, true); }},
        {"WM_CLOSE", true, [](ListToolFixture& f) { f.m_dlg.SendMessage(WM_CLOSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so that a dialog ended by one case does not affect the
        // next.
        ListToolFixture f;
        ASSERT_TRUE(f.Open());
        ::SetFocus(f.m_dlg.m_list.m_hWnd);
        c.act(f);
        PumpMessages();
        // A modeless dialog that ends is hidden.
        EXPECT_EQ(!c.ends, f.m_dlg.IsWindowVisible() != FALSE);
    }
}

TEST_F(ListToolDialog, CloseEndsTheDialogThroughCancelAndTheBackgroundIsNotErased) {
    ASSERT_TRUE(Open());
    HDC dc = GetDC(m_dlg.m_hWnd);
    // Returning TRUE tells Windows the background is handled, so the default erase does not run.
    EXPECT_EQ(TRUE, m_dlg.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
    ReleaseDC(m_dlg.m_hWnd, dc);
    m_dlg.SendMessage(WM_CLOSE);
    PumpMessages(); // the dialog manager posts the cancel command
    // A modeless dialog that ends is hidden.
    EXPECT_FALSE(m_dlg.IsWindowVisible());
}

namespace {

HWND s_watched = nullptr;
int s_iconErases = 0;

// Counts WM_ICONERASEBKGND messages sent to the watched dialog with a device context. Every
// message is passed on to the next hook.
LRESULT CALLBACK CountIconErase(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && msg->hwnd == s_watched && msg->message == WM_ICONERASEBKGND && msg->wParam)
        ++s_iconErases;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST_F(ListToolDialog, PaintingWhileMinimisedErasesTheIconBackgroundFirst) {
    ASSERT_TRUE(Open());
    s_watched = m_dlg.m_hWnd;
    s_iconErases = 0;
    // The hook applies to this thread only, so it sees the messages sent to the dialog here.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountIconErase, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    m_dlg.SendMessage(WM_PAINT);
    // A normal window's paint causes no icon erase.
    EXPECT_EQ(0, s_iconErases);
    m_dlg.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(m_dlg.IsIconic());
    m_dlg.SendMessage(WM_PAINT);
    // When minimised, one paint causes exactly one icon erase.
    EXPECT_EQ(1, s_iconErases);
    UnhookWindowsHookEx(hook);
}
