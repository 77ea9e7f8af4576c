// Keys with a connection window focused: the frame's accelerators, the multiple-document keys
// and F1 inside an open menu. Keys go through the program's own message filters.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>

#include "NerixTestSupport.h"
#include "component/NerixHooks.h"
#include "framework/StdIds.h"
#include "integrated/ConnectionFile.h"
#include "integrated/MainFrame.h"
#include "integrated/NerixView.h"
#include "resources/integrated/resource.h"
#include "sysutil/Help.h"

namespace {

// WM_COMMAND and WM_SYSCOMMAND that reach windows of this thread while a key is handled.
std::vector<std::pair<UINT, UINT>> s_commands; // message, identifier
// Hook handle that RecordCommands passes on to CallNextHookEx. It is set in SetUp and removed in
// TearDown.
HHOOK s_hook = nullptr;

// This procedure sees messages sent to this thread's windows before their window procedures run.
// For WM_SYSCOMMAND the low four bits of wParam are masked off, because the system uses them
// internally.
LRESULT CALLBACK RecordCommands(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && (cwp->message == WM_COMMAND || cwp->message == WM_SYSCOMMAND))
        s_commands.push_back(
            {cwp->message, cwp->message == WM_COMMAND ? LOWORD(cwp->wParam) : static_cast<UINT>(cwp->wParam & 0xFFF0)});
    return CallNextHookEx(s_hook, code, wParam, lParam);
}

// Counts each file-dialog request and returns 0 without showing anything.
int s_fileDialogs = 0;
int CancelFileDialog(const CFileDialogRequest&, CString&) {
    ++s_fileDialogs;
    return 0;
}
// Answers TRUE for every file type, whatever flag it is given.
BOOL AlreadyRegistered(const CFileTypeKind&, BOOL) {
    return TRUE;
}

class NerixKeys : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteNerixSettings();
        ASSERT_TRUE(m_nerix.Start());
        m_main = static_cast<CMainFrame*>(m_nerix.Main());
        // The control's own dialogs answer Cancel without showing.
        NerixHook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog")("*", nullptr);
        // The hook covers only this thread, which is the thread where the frame and its children
        // live.
        s_hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordCommands, nullptr, GetCurrentThreadId());
        SetFileDialogHook(CancelFileDialog);
        SetFileTypeRegistrar(AlreadyRegistered);
        s_fileDialogs = 0;
    }
    // Undoes each hook from SetUp. The reset entry point is called only if the component exports
    // it.
    void TearDown() override {
        UnhookWindowsHookEx(s_hook);
        SetFileDialogHook(nullptr);
        SetFileTypeRegistrar(nullptr);
        if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
            reset();
        DeleteNerixSettings();
    }
    CNerixView* ActiveView() const {
        CMDIChildWnd* child = m_main->MDIGetActive();
        return child ? dynamic_cast<CNerixView*>(child->GetActiveView()) : nullptr;
    }
    // Focus on the viewer control of the active connection window.
    HWND FocusConnection() {
        CNerixView* view = ActiveView();
        if (!view)
            return nullptr;
        ::SetFocus(view->m_ctrl.m_hWnd);
        return ::GetFocus();
    }
    // One key press with these modifiers held, through the program's message filters as its
    // message loop runs them.
    void Press(HWND target, UINT vk, bool alt, bool ctrl, bool shift) {
        BYTE keys[256], saved[256];
        GetKeyboardState(saved);
        memcpy(keys, saved, sizeof(keys));
        keys[VK_MENU] = alt ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
        MSG msg = {target, static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN),
                   vk,     static_cast<LPARAM>(1 | (scan << 16) | (alt ? 0x20000000 : 0)),
                   0,      {0, 0}};
        // The application's filters get the key first. If they do not consume it, it is translated
        // and dispatched as the message loop would do. PumpMessages runs any posted work before
        // the saved state comes back.
        if (!m_nerix.m_app.PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        PumpMessages();
        SetKeyboardState(saved);
    }
    bool Received(UINT message, UINT id) const {
        return std::find(s_commands.begin(), s_commands.end(), std::make_pair(message, id)) != s_commands.end();
    }

    CNerixAppFixture m_nerix;
    CMainFrame* m_main = nullptr;
};

// Joins the calls, putting ';' after each one, so that one find can search all of a viewer's
// journal lines.
std::string Calls(const std::vector<std::string>& calls) {
    std::string all;
    for (const std::string& c : calls)
        all += c + ";";
    return all;
}

} // namespace

TEST_F(NerixKeys, EveryAcceleratorWorksWithAConnectionWindowFocused) {
    auto& help = m_nerix.m_app.m_helpCalls;
    struct Row {
        const char* keys;
        UINT vk;
        bool alt, shift;
        UINT command;
        BOOL connected; // the view's state before the key
        std::function<void()> check;
    };
    std::string viewer;
    // The check captures viewer by reference, so it reads the prefix set for the current row when
    // it runs, not when the row table is built.
    auto journalHas = [&](const char* call) {
        return [&, call] { EXPECT_NE(std::string::npos, Calls(JournalCallsOf(viewer.c_str())).find(call)); };
    };
    const Row rows[] = {
        {"Alt+N", 'N', true, false, ID_FILE_NEW, FALSE, [&] { EXPECT_EQ(2u, m_main->GetChildFrames().size()); }},
        {"Alt+O", 'O', true, false, ID_FILE_OPEN, FALSE, [&] { EXPECT_EQ(1, s_fileDialogs); }},
        {"Alt+W", 'W', true, false, ID_PALLIT_SAVE, TRUE, journalHas("SaveConnection(")},
        {"Alt+I", 'I', true, false, ID_PALLIT_CONNECT, FALSE, journalHas("Connect(TRUE)")},
        {"Alt+Q", 'Q', true, false, ID_PALLIT_DISCONNECT, TRUE, journalHas("Disconnect()")},
        {"Alt+P", 'P', true, false, ID_PALLIT_INFORMATION, TRUE, journalHas("ShowInformation()")},
        {"Alt+L", 'L', true, false, ID_REMOTE_POWER_ON, FALSE, journalHas("RemotePowerOn()")},
        {"F1", VK_F1, false, false, ID_HELP, FALSE,
         [&] {
             ASSERT_EQ(1u, help.size());
             EXPECT_EQ(
                 std::make_pair(static_cast<DWORD_PTR>(0x20000 + IDR_PALLITTYPE), static_cast<UINT>(HELP_CONTEXT)),
                 help[0]);
         }},
        {"Shift+F1", VK_F1, false, true, ID_CONTEXT_HELP, FALSE, [&] { EXPECT_TRUE(m_main->IsHelpMode()); }},
        {"F6", VK_F6, false, false, ID_NEXT_PANE, FALSE,
         [&] {
             ASSERT_NE(nullptr, ActiveView());
             EXPECT_TRUE(IsChild(ActiveView()->m_hWnd, GetFocus()));
         }},
        {"Shift+F6", VK_F6, false, true, ID_PREV_PANE, FALSE,
         [&] {
             ASSERT_NE(nullptr, ActiveView());
             EXPECT_TRUE(IsChild(ActiveView()->m_hWnd, GetFocus()));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        // Each row starts from one connection window with the focus on its viewer.
        while (m_main->GetChildFrames().size() > 1)
            m_main->GetChildFrames().back()->MDIDestroy();
        PumpMessages();
        ASSERT_NE(nullptr, ActiveView());
        // Set before the key so that commands which need a connection are enabled.
        ActiveView()->m_bConnected = row.connected;
        viewer = ViewerPrefix(ActiveView()->m_ctrl.m_hWnd);
        HWND focus = FocusConnection();
        ASSERT_TRUE(IsChild(ActiveView()->m_hWnd, focus));
        ClearJournal();
        help.clear();
        s_fileDialogs = 0;
        s_commands.clear();

        Press(focus, row.vk, row.alt, false, row.shift);
        EXPECT_TRUE(Received(WM_COMMAND, row.command)) << row.command;
        // CN_QUERY_HANDLER asks whether the frame's command routing has a handler, without running
        // it.
        EXPECT_TRUE(m_main->OnCmdMsg(row.command, CN_QUERY_HANDLER, nullptr)) << "no handler for " << row.command;
        row.check();
        // Shift+F1 leaves help mode on. Escape ends it so that the next row's key runs as a normal
        // command.
        if (m_main->IsHelpMode())
            m_main->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    }
}

TEST_F(NerixKeys, ControlF4ClosesAndControlF6SwitchesConnectionWindows) {
    m_main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    m_main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    PumpMessages();
    // Three windows make next and previous differ, so returning to the start window shows that
    // Shift reversed the direction.
    ASSERT_EQ(3u, m_main->GetChildFrames().size());
    CMDIChildWnd* start = m_main->MDIGetActive();

    Press(FocusConnection(), VK_F6, false, true, false);
    CMDIChildWnd* next = m_main->MDIGetActive();
    EXPECT_NE(start, next);
    EXPECT_TRUE(Received(WM_SYSCOMMAND, SC_NEXTWINDOW) || Received(WM_SYSCOMMAND, SC_PREVWINDOW));
    Press(FocusConnection(), VK_F6, false, true, true);
    EXPECT_EQ(start, m_main->MDIGetActive());

    HWND closing = start->m_hWnd;
    // Ctrl+F4 closes the active child. Two windows with two titles remain.
    Press(FocusConnection(), VK_F4, false, true, false);
    EXPECT_FALSE(IsWindow(closing));
    EXPECT_EQ(2u, m_main->GetChildFrames().size());
    EXPECT_EQ(2u, m_nerix.ChildTitles().size());
}

TEST_F(NerixKeys, TabStaysWithTheFormsOwnNavigation) {
    HWND focus = FocusConnection();
    ASSERT_NE(nullptr, focus);
    s_commands.clear();
    Press(focus, VK_TAB, false, false, false);
    // No command is sent, and the focus stays inside the view.
    EXPECT_TRUE(s_commands.empty());
    EXPECT_TRUE(IsChild(ActiveView()->m_hWnd, GetFocus()));
}

// F1 on a highlighted menu item, inside the real menu loop: the request for that command's help
// reaches WinHelp (through the application's help entry point).
namespace {
std::vector<std::pair<std::string, ULONG_PTR>> s_winHelp;
BOOL RecordWinHelp(HWND, const char* path, UINT command, ULONG_PTR data) {
    std::string p(path);
    // When the path has no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole path
    // is kept.
    s_winHelp.push_back({p.substr(p.rfind('\\') + 1) + "/" + std::to_string(command), data});
    return TRUE;
}
} // namespace

TEST_F(NerixKeys, F1OnAHighlightedMenuItemAsksForThatCommandsHelp) {
    // The recorded request is also passed to the real help entry point, which then reaches
    // RecordWinHelp.
    m_nerix.m_app.m_passHelpOn = true;
    s_winHelp.clear();
    WinHelpFunction previous = SetWinHelpFunction(RecordWinHelp);
    CString folder;
    ASSERT_TRUE(GetModuleDirectory(folder));
    const std::string helpFile = (folder + "\\NerixHlp.hlp").Str(); // WinHelp is asked only for a file that is there
    // An empty file is created and its handle closed at once. It is deleted once the menu loop has
    // run.
    CloseHandle(CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    FocusConnection();
    // File menu, opened with nothing highlighted: New, Open, separator, power-on, separator,
    // Connect.
    PostMessageW(m_main->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 'f');
    // Starting with nothing highlighted, four Downs land on item 0, item 1, item 3 (skipping the
    // first separator) and item 5, which is Connect.
    for (int i = 0; i < 4; ++i)
        PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_F1, 0);
    // Whatever the menu left open closes.
    PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(m_main->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpMessages();
    // The previous WinHelp function is put back before the assertions, so a failure cannot leave
    // RecordWinHelp installed.
    SetWinHelpFunction(previous);
    DeleteFileA(helpFile.c_str());

    auto& calls = m_nerix.m_app.m_helpCalls;
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0x18006u, calls[0].first);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), calls[0].second);
    ASSERT_EQ(1u, s_winHelp.size());
    EXPECT_EQ("NerixHlp.hlp/1", s_winHelp[0].first);
    EXPECT_EQ(91u, s_winHelp[0].second);
    // The menu has closed and the connection window is still there.
    EXPECT_EQ(1u, m_main->GetChildFrames().size());
}
