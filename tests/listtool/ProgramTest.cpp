// NerixList.exe in a process of its own, started the way the shell's file-type registration
// starts it: the quoted program path, one blank, the list file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ListToolTestSupport.h"
#include "framework/TextCodec.h"
#include "resources/listtool/resource.h"

namespace {

std::wstring BinDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    // Unlike the environment's helper, this drops the trailing backslash, so callers add "\\"
    // themselves.
    dir.resize(dir.rfind(L'\\'));
    return dir;
}

struct WindowOf {
    DWORD pid;
    HWND hwnd;
};

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param) {
    WindowOf* found = reinterpret_cast<WindowOf*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // A window counts only if it belongs to the started process, is visible and has a caption that
    // starts with the tool's title. Returning FALSE stops EnumWindows at the first match.
    if (pid == found->pid && IsWindowVisible(hwnd) && WindowText(hwnd).rfind(" Nerix リストツール", 0) == 0) {
        found->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::string ReadFileText(const std::wstring& path) {
    // The wide share modes let the file be read while the program still holds the journal open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    // The loop ends when a read fails or returns zero bytes at end of file. A missing file gives
    // an empty string, so callers polling the journal simply keep waiting.
    while (ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n > 0)
        text.append(buffer, n);
    CloseHandle(file);
    return text;
}

// Waits, with a generous bound, until ready() holds; pumps this thread's messages meanwhile.
template <class Ready> bool WaitFor(Ready ready) {
    // 600 tries with 50 ms sleeps bound the wait at about 30 seconds. The check after the loop
    // covers a condition that turns true during the last sleep.
    for (int i = 0; i < 600; ++i) {
        if (ready())
            return true;
        PumpMessages();
        Sleep(50);
    }
    return ready();
}

class ListToolProgram : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps two test processes that run at once from sharing a
        // journal. It is deleted first so that old entries cannot satisfy a wait.
        m_journal = std::wstring(temp) + L"nerixlist-journal-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_journal.c_str());
    }
    void TearDown() override {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
        DeleteFileW(m_journal.c_str());
    }
    // Starts the program with this text after the quoted program path; true when its main
    // window came up.
    bool Start(const std::wstring& after) {
        std::wstring exe = BinDirectory() + L"\\NerixList.exe";
        // The text after the path carries its own leading blank, so L" c:\\lists\\office.nxl"
        // gives the quoted exe path, one blank and the list path.
        std::wstring commandLine = L"\"" + exe + L"\"" + after;
        // CreateProcessW is given a null environment, so the child inherits these variables. They
        // are cleared right after the call so that this process and later tests run without them.
        SetEnvironmentVariableW(L"NERIX_COMPONENT_JOURNAL", m_journal.c_str());
        SetEnvironmentVariableW(L"NERIX_COMPONENT_NODIALOGS", L"1");
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        // The command line is passed through a writable buffer because CreateProcessW may modify
        // the string it receives.
        BOOL started = CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &m_process);
        SetEnvironmentVariableW(L"NERIX_COMPONENT_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"NERIX_COMPONENT_NODIALOGS", nullptr);
        if (!started)
            return false;
        WindowOf found = {m_process.dwProcessId, nullptr};
        // The result of WaitFor is not used: found.hwnd alone decides whether the start succeeded.
        WaitFor([&] {
            EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
            return found.hwnd != nullptr;
        });
        m_window = found.hwnd;
        return m_window != nullptr;
    }
    // Closes the main window; the exit code of the program, or -1 when it did not end.
    long CloseAndWait() {
        // Posted rather than sent, so this thread is not blocked on the other process's message
        // loop.
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        // -1 means the process was still running when the wait ended, so GetExitCodeProcess would
        // not have a final code to read.
        if (!WaitFor([&] { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }))
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }
    std::string Journal() const { return ReadFileText(m_journal); }

    std::wstring m_journal;
    PROCESS_INFORMATION m_process = {};
    HWND m_window = nullptr;
};

} // namespace

TEST_F(ListToolProgram, OpensTheListOfItsCommandLineUpperCasedWithFalse) {
    ASSERT_TRUE(Start(L" c:\\lists\\office.nxl"));
    EXPECT_EQ(" Nerix リストツール", WindowText(m_window));
    // The toolbar is there with its 23 items, connect enabled and save disabled.
    HWND toolbar = GetDlgItem(m_window, 1000);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(23, SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_ITEM_CONNECT, 0));
    EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_ITEM_SAVE, 0));

    // The path from the command line is expected upper-cased, with FALSE as the second argument.
    const std::string open = "OpenList(\"C:\\LISTS\\OFFICE.NXL\",FALSE)";
    EXPECT_TRUE(WaitFor([&] { return Journal().find(open) != std::string::npos; })) << Journal();
    std::string journal = Journal();
    // If SetInitialFlag never appears, find returns npos, which compares greater than any
    // position, so the ordering check fails.
    EXPECT_LT(journal.find("SetInitialFlag(FALSE)"), journal.find(open));
    EXPECT_EQ(0, CloseAndWait());
}
