// B1 and B2: from CreateProcess to the first visible top-level window of the new process, for
// each program against the bare one-window program, in turn over several rounds.
//   startbench BARE.exe PROGRAM.exe FIGURE NAME [PROGRAM.exe FIGURE NAME ...]
#include <windows.h>

#include <string>
#include <vector>

#include "Bench.h"

namespace {

struct CSearch {
    DWORD pid;
    bool found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<CSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && ::IsWindowVisible(hwnd) && !::GetWindow(hwnd, GW_OWNER)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// Seconds to the visible main window, or -1 when none showed within 60 s. The program is
// ended afterwards.
double StartToWindow(const std::wstring& exe) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    double start = bench::Now();
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CSearch search = {pi.dwProcessId, false};
    double seconds = -1;
    while (bench::Now() - start < 60) {
        ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            seconds = bench::Now() - start;
            break;
        }
        if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0)
            break;
    }
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return seconds;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5 || (argc - 2) % 3) {
        std::printf("usage: startbench BARE.exe PROGRAM.exe FIGURE NAME ...\n");
        return 2;
    }
    std::wstring bare = argv[1];
    for (int i = 2; i + 2 < argc; i += 3) {
        std::wstring program = argv[i];
        std::string figure = Narrow(argv[i + 1]), name = Narrow(argv[i + 2]);
        bool failed = false;
        auto side = [&](const std::wstring& exe) {
            double s = StartToWindow(exe);
            if (s < 0) {
                failed = true;
                return 1e-9;
            }
            return s;
        };
        bench::Result r = bench::CompareSeconds([&] { return side(program); }, [&] { return side(bare); });
        if (failed) {
            bench::Note(figure + ": " + name + " or the bare program showed no window");
            continue;
        }
        bench::Report(figure.c_str(), name + " to visible main window / bare program", "1 window", r, "<= 1.5");
        bench::Note(bench::Ms(r));
    }
    return 0;
}
