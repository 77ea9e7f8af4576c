#include "sysutil/Help.h"

#include "framework/TextCodec.h"

namespace {

BOOL PlatformWinHelp(HWND owner, const char* helpPath, UINT command, ULONG_PTR data) {
    return WinHelpW(owner, Widen(helpPath).c_str(), command, data);
}

WinHelpFunction s_winHelp = PlatformWinHelp;

} // namespace

WinHelpFunction SetWinHelpFunction(WinHelpFunction function) {
    WinHelpFunction previous = s_winHelp;
    s_winHelp = function ? function : PlatformWinHelp;
    return previous;
}

int GetModuleDirectory(CString& dir) {
    dir.Empty();
    wchar_t name[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, name, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 0;
    CString path = Narrow(name, static_cast<int>(n));
    int slash = path.ReverseFind('\\');
    if (slash < 0)
        return 0;
    dir = path.Left(slash);
    if (!dir.IsEmpty() && dir.GetAt(0) == '"')
        dir = dir.Mid(1);
    return 1;
}

BOOL ShowHelp(HWND owner, const char* fileName, UINT command, ULONG_PTR data) {
    const char* name = fileName ? fileName : kHelpFileName;
    CString dir, path;
    if (GetModuleDirectory(dir))
        path.Format("%s\\%s", dir.GetString(), name);
    else
        path = name;
    return s_winHelp(owner, path, command, data);
}
