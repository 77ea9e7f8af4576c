// waitwindow TITLE [SECONDS [DESKTOP]]: waits until a visible top-level window has exactly that
// title, on this process's desktop or the one named; exit code 0 when it appeared, 1 when the
// time ran out.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

struct CSearch {
    const wchar_t* title;
    bool found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<CSearch*>(param);
    wchar_t text[512] = {};
    if (IsWindowVisible(hwnd) && GetWindowTextW(hwnd, text, 512) > 0 && std::wcscmp(text, search->title) == 0) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const double seconds = argc > 2 ? _wtof(argv[2]) : 30.0;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    HDESK desktop = argc > 3 ? OpenDesktopW(argv[3], 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE) : nullptr;
    CSearch search = {argv[1], false};
    do {
        if (desktop)
            EnumDesktopWindows(desktop, Visit, reinterpret_cast<LPARAM>(&search));
        else
            EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            break;
        Sleep(50);
    } while (GetTickCount64() < deadline);
    if (desktop)
        CloseDesktop(desktop);
    return search.found ? 0 : 1;
}
