/*
 * ShowHelp looks for the help file in the program's folder and hands it to the WinHelp function.
 * When that file is missing, is a directory, or that call fails, it opens the HTML help address
 * built by HtmlHelpUrl through the open-address function. Both calls go through namespace-scope
 * pointers that start at the platform versions. SetWinHelpFunction and SetOpenUrlFunction swap
 * those pointers, so tests can run without the platform.
 */
#include "sysutil/Help.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "framework/TextCodec.h"

namespace {

BOOL PlatformWinHelp(HWND owner, const char* helpPath, UINT command, ULONG_PTR data) {
    // WinHelpW takes UTF-16, so the narrow path is widened first.
    return WinHelpW(owner, Widen(helpPath).c_str(), command, data);
}

// The browser the user chose for .html files, given the whole address, so that the topic's
// fragment survives (a file path handed to the shell loses it).
BOOL PlatformOpenUrl(const char* url) {
    std::wstring address = Widen(url);
    wchar_t browser[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    // size counts the characters of the buffer. When the association is unknown or the launch
    // fails (ShellExecuteW reports errors as values of 32 or less), the shell is asked below to
    // open the address itself.
    if (SUCCEEDED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L".html", L"open", browser, &size))) {
        std::wstring quoted = L"\"" + address + L"\"";
        if (reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, L"open", browser, quoted.c_str(), nullptr, SW_SHOWNORMAL)) > 32)
            return TRUE;
    }
    return reinterpret_cast<INT_PTR>(
               ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

WinHelpFunction s_winHelp = PlatformWinHelp;
OpenUrlFunction s_openUrl = PlatformOpenUrl;

} // namespace

OpenUrlFunction SetOpenUrlFunction(OpenUrlFunction function) {
    OpenUrlFunction previous = s_openUrl;
    s_openUrl = function ? function : PlatformOpenUrl;
    return previous;
}

CString HtmlHelpUrl(const CString& programFolder, UINT command, ULONG_PTR data) {
    // Built in UTF-16, so that no trail byte 0x5C of the folder's text is taken for a separator.
    std::wstring url = L"file:///";
    for (wchar_t c : Widen(programFolder)) {
        if (c == L'\\')
            url += L'/';
        else if (c == L' ')
            url += L"%20";
        else if (c == L'#')
            url += L"%23";
        else if (c == L'%')
            url += L"%25";
        else
            url += c;
    }
    url += L"/help/index.html";
    // Only HELP_CONTEXT adds a fragment, built from the low 32 bits of data: data 91 gives
    // "#topic-91".
    if (command == HELP_CONTEXT)
        url += L"#topic-" + std::to_wstring(static_cast<unsigned long>(data & 0xFFFFFFFFu));
    return Narrow(url.c_str(), static_cast<int>(url.size()));
}

WinHelpFunction SetWinHelpFunction(WinHelpFunction function) {
    WinHelpFunction previous = s_winHelp;
    s_winHelp = function ? function : PlatformWinHelp;
    return previous;
}

int GetModuleDirectory(CString& dir) {
    dir.Empty();
    wchar_t name[MAX_PATH + 1] = {};
    // A count of MAX_PATH or more may mean a cut-off name, so it is refused and dir stays empty.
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
    // Checked first so that WinHelp is only asked to show a file that exists and is no directory.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    const bool helpFileThere = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (helpFileThere && s_winHelp(owner, path, command, data))
        return TRUE;
    if (command == HELP_QUIT)
        return TRUE; // nothing of ours to close
    CString url = HtmlHelpUrl(dir, command, data);
    return s_openUrl(url);
}
