/*
 * Runs the application object. The constructor registers the single app and a menu message hook;
 * RunApplication then sets the instance, name and argument text, calls InitInstance, runs the
 * message loop with idle processing and ends with ExitInstance, which saves the recent file list.
 * Commands for new, open, exit and recent files are routed through a table, and settings are kept
 * under HKEY_CURRENT_USER, Software, the registry key, then the app name, through the W registry
 * functions. Helpers start sockets and OLE once and register their cleanup at exit, and the
 * command line is split and parsed into a CCommandLineInfo.
 */
#include <winsock2.h>

#include "framework/WinApp.h"

#include <ole2.h>

#include <cstdlib>

#include "framework/Document.h"
#include "framework/DocManager.h"
#include "framework/DocTemplate.h"
#include "framework/RecentFileList.h"
#include "framework/Frame.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/ScopedHandle.h"
#include "framework/TextCodec.h"
#include "framework/Wnd.h"

namespace {

// Set by each CWinApp constructor and cleared only by the destructor of that same object.
CWinApp* s_app = nullptr;

int WINAPI PlatformWsaStartup(WORD version, void* data) {
    return WSAStartup(version, static_cast<LPWSADATA>(data));
}
// SetSocketStartupForTest can replace this function.
SocketStartupFn s_socketStartup = PlatformWsaStartup;
// Keeps atexit registration to a single time however many times SocketInit succeeds.
bool s_socketCleanupRegistered = false;

void SocketCleanupAtExit() {
    WSACleanup();
}

// Registry helpers over the W functions; names are code page 932 text.
// The settings key of a section: opened for reading, or created for writing.
LONG OpenSettingsKey(HKEY parent, const CString& path, CScopedKey& key) {
    // The path is converted to UTF-16, so section names can hold double-byte characters.
    return RegOpenKeyExW(parent, Widen(path).c_str(), 0, KEY_READ, key.Receive());
}
LONG CreateSettingsKey(HKEY parent, const CString& path, CScopedKey& key) {
    return RegCreateKeyExW(parent, Widen(path).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.Receive(),
                           nullptr);
}

} // namespace

CWinApp* GetApp() {
    return s_app;
}

namespace {

// A negative code must be passed on untouched; TRUE from the filter stops the message.
LRESULT CALLBACK MessageFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    CWinApp* app = GetApp();
    if (code >= 0 && app && app->ProcessMessageFilter(code, reinterpret_cast<MSG*>(lParam)))
        return TRUE;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void SetSocketStartupForTest(SocketStartupFn fn) {
    // A null function restores the platform startup.
    s_socketStartup = fn ? fn : PlatformWsaStartup;
}

BOOL SocketInit() {
    WSADATA data = {};
    if (s_socketStartup(MAKEWORD(1, 1), &data) != 0)
        return FALSE;
    // Version 1.1 was asked for; a startup that settled on another version is released again.
    if (LOBYTE(data.wVersion) != 1 || HIBYTE(data.wVersion) != 1) {
        WSACleanup();
        return FALSE;
    }
    if (!s_socketCleanupRegistered) {
        s_socketCleanupRegistered = true;
        std::atexit(SocketCleanupAtExit);
    }
    return TRUE;
}

BOOL EnableControlContainer() {
    // Stays false after a failed OleInitialize, so a later call tries again.
    static bool initialised = false;
    if (!initialised) {
        HRESULT hr = OleInitialize(nullptr);
        initialised = SUCCEEDED(hr);
        if (initialised)
            std::atexit([] { OleUninitialize(); });
    }
    return initialised;
}

// ---------------------------------------------------------------------------------------------

std::vector<CString> SplitCommandLine(const char* commandLine) {
    // Splits at spaces and tabs outside quotes and drops the quotes: a "b c" d"e f" gives a, b c
    // and de f; a bare "" gives an empty argument.
    std::vector<CString> args;
    const char* p = commandLine ? commandLine : "";
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        CString arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"') {
                quoted = !quoted;
                ++p;
                continue;
            }
            // Double-byte characters are copied whole (their trail byte may look like anything).
            if ((static_cast<unsigned char>(*p) >= 0x81 && static_cast<unsigned char>(*p) <= 0x9F) ||
                (static_cast<unsigned char>(*p) >= 0xE0 && static_cast<unsigned char>(*p) <= 0xFC)) {
                // Lead bytes are 0x81-0x9F and 0xE0-0xFC; the trail byte is copied with its lead
                // byte, so a trail byte never ends an argument.
                arg += *p++;
                // A lead byte at the very end of the text is copied alone.
                if (*p)
                    arg += *p++;
                continue;
            }
            arg += *p++;
        }
        args.push_back(arg);
    }
    return args;
}

void CCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL) {
    CString p(param);
    // After /pt, plain arguments fill file, printer, driver and port in turn: /pt a.txt P D X sets
    // all four. After /p only the file is taken. A switch in between is parsed as a switch and
    // leaves the count unchanged.
    if (m_pendingPrintArgs > 0 && !isFlag) {
        // /pt file printer driver port
        if (m_strFileName.IsEmpty())
            m_strFileName = p;
        else if (m_strPrinterName.IsEmpty())
            m_strPrinterName = p;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = p;
        else
            m_strPortName = p;
        --m_pendingPrintArgs;
        return;
    }
    if (isFlag) {
        if (p.CompareNoCase("pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_pendingPrintArgs = 4;
        } else if (p.CompareNoCase("p") == 0) {
            m_nShellCommand = FilePrint;
            m_pendingPrintArgs = 1;
        } else if (p.CompareNoCase("dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (p.CompareNoCase("Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_nShellCommand = FileNothing;
        } else if (p.CompareNoCase("Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_nShellCommand = FileNothing;
        } else if (p.CompareNoCase("Unregister") == 0 || p.CompareNoCase("Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        }
        // Other switches are ignored.
        return;
    }
    // Only the first plain argument becomes the file; it turns FileNew into FileOpen but leaves
    // another command already chosen.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = p;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

// ---------------------------------------------------------------------------------------------

CWinApp::CWinApp() {
    s_app = this;
    m_hInstance = GetModuleHandleW(nullptr);
    // The hook covers this thread only, the one that constructs the app.
    m_hMsgFilter = SetWindowsHookExW(WH_MSGFILTER, MessageFilterHook, nullptr, GetCurrentThreadId());
}

CWinApp::~CWinApp() {
    if (m_hMsgFilter)
        UnhookWindowsHookEx(m_hMsgFilter);
    // The document manager is created by AddDocTemplate and owned here.
    delete m_pDocManager;
    m_pDocManager = nullptr;
    if (s_app == this)
        s_app = nullptr;
}

void CWinApp::InitApplicationName() {
    // The name comes from a preset value, then the string resource, then the executable's file
    // name.
    if (!m_strAppName.IsEmpty() || LoadResString(IDS_APP_TITLE_STD, m_strAppName))
        return;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString name = Narrow(path);
    // Example: C:\x\App.exe gives App; a name whose only dot is at position 0 is kept whole.
    name = name.Mid(name.ReverseFind('\\') + 1);
    int dot = name.ReverseFind('.');
    m_strAppName = dot > 0 ? name.Left(dot) : name;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    // From the window that gets the message up to its top-level window, then the main window.
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        // Only windows with a permanent object get a chance; the walk ends after the first window
        // without WS_CHILD.
        if (CWnd* wnd = CWnd::FromHandlePermanent(h)) {
            if (wnd->PreTranslateMessage(msg))
                return TRUE;
        }
        if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

BOOL CWinApp::ProcessMessageFilter(int code, MSG* msg) {
    // Only F1 pressed while a menu is open is handled.
    if (code != MSGF_MENU || msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return FALSE;
    // The frame knows the highlighted item (its menu-select prompt) and ends the menu.
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!frame || !frame->m_hWnd)
        return FALSE;
    // SendMessage is synchronous, so the help command runs before the hook returns.
    frame->SendMessage(WM_COMMAND, ID_HELP);
    return TRUE;
}

BOOL CWinApp::OnIdle(LONG count) {
    // Only the first idle pass refreshes the frame's command UI, and FALSE ends idle work until
    // the next message.
    if (count == 0) {
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            if (frame->m_hWnd && frame->IsWindowVisible())
                frame->OnIdleUpdateCmdUI();
    }
    return FALSE;
}

int CWinApp::Run() {
    MSG msg;
    LONG idleCount = 0;
    BOOL idle = TRUE;
    for (;;) {
        // PM_NOREMOVE only peeks; OnIdle runs with a rising count while the queue is empty until
        // it returns FALSE.
        while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; both end the loop, and the exit code is WM_QUIT's
        // wParam.
        if (got <= 0)
            break;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Mouse moves and the blinking caret's timer do not restart idle processing.
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && msg.message != 0x0118) {
            // Any other message lets idle processing start over with a count of 0.
            idle = TRUE;
            idleCount = 0;
        }
    }
    ExitInstance();
    return static_cast<int>(msg.wParam);
}

BOOL CWinApp::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    // A range entry passes the command ID to the handler; the update entry covers the menu from
    // its first recent file item.
    static const CommandEntry<CWinApp> table[] = {
        Command(ID_FILE_NEW, &CWinApp::OnFileNew),
        Command(ID_FILE_OPEN, &CWinApp::OnFileOpen),
        Command(ID_APP_EXIT, &CWinApp::OnAppExit),
        CommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile),
        UpdateUI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu),
    };
    return DispatchCommand(this, table, id, code, ui);
}

void CWinApp::OnFileNew() {
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnAppExit() {
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnOpenRecentFile(UINT id) {
    // The ID's offset in the range is the list index: ID_FILE_MRU_FIRST + 2 opens entry 2.
    int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
    if (!m_pRecentFileList || index < 0 || index >= m_pRecentFileList->GetCount())
        return;
    // Copied, since opening the file may reorder or change the list.
    CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) {
        // The entry that failed is dropped (compare by path: opening may have reordered the list).
        for (int i = 0; i < m_pRecentFileList->GetCount(); ++i) {
            if ((*m_pRecentFileList)[i].CompareNoCase(path) == 0) {
                m_pRecentFileList->Remove(i);
                break;
            }
        }
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(ui);
    else
        ui->Enable(FALSE);
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddToRecentFileList(const char* path) {
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(docTemplate);
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(endSession);
}

BOOL CWinApp::SaveAllModified() {
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

void CWinApp::SetRegistryKey(const char* key) {
    m_strRegistryKey = key;
}

// Example: registry key Co and app App give Software\Co\App.
CString CWinApp::GetAppRegistryPath() const {
    CString path;
    path.Format("Software\\%s\\%s", m_strRegistryKey.GetString(), m_strAppName.GetString());
    return path;
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    CString result(defaultValue);
    // Without a registry key no settings are read, and the default is returned.
    if (m_strRegistryKey.IsEmpty())
        return result;
    CScopedKey key;
    if (OpenSettingsKey(HKEY_CURRENT_USER, GetAppRegistryPath() + "\\" + section, key) != ERROR_SUCCESS)
        return result;
    std::wstring name = Widen(entry);
    DWORD type = 0, size = 0;
    // Only REG_SZ values are read; any other type gives the default.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return result;
    // size is in bytes; the extra wide character keeps a terminator even if the stored data has
    // none, and Narrow stops at the first NUL.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value[0]), &size) !=
        ERROR_SUCCESS)
        return result;
    return Narrow(value.c_str());
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    if (m_strRegistryKey.IsEmpty())
        return FALSE;
    CScopedKey key;
    if (CreateSettingsKey(HKEY_CURRENT_USER, GetAppRegistryPath() + "\\" + section, key) != ERROR_SUCCESS)
        return FALSE;
    std::wstring name = Widen(entry);
    // A null value deletes the entry instead of writing it.
    if (!value)
        return RegDeleteValueW(key.Get(), name.c_str()) == ERROR_SUCCESS;
    std::wstring w = Widen(value);
    // The size counts the terminating NUL, in bytes.
    return RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                          static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    if (maxRecentFiles == 0)
        return;
    // Entries are read from the Recent File List section under names made from File%d.
    m_pRecentFileList.reset(new CRecentFileList("Recent File List", "File%d", static_cast<int>(maxRecentFiles)));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    std::vector<CString> args = SplitCommandLine(m_lpCmdLine);
    for (size_t i = 0; i < args.size(); ++i) {
        const CString& a = args[i];
        // A leading / or - marks a switch and is removed; the third argument is TRUE only for the
        // last argument.
        BOOL isFlag = !a.IsEmpty() && (a.GetAt(0) == '/' || a.GetAt(0) == '-');
        info.ParseParam(isFlag ? a.Mid(1).GetString() : a.GetString(), isFlag, i + 1 == args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Whatever the command route handles comes first; OnFileNew is the fallback. Success means
        // a main window exists.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Nothing of this program prints: the program ends at once.
        return FALSE;
    // RegDeleteTreeW removes the key with all its subkeys and values.
    case CCommandLineInfo::AppUnregister: {
        // Removes the program's own settings key, then ends.
        if (!m_strRegistryKey.IsEmpty())
            RegDeleteTreeW(HKEY_CURRENT_USER, Widen(GetAppRegistryPath()).c_str());
        return FALSE;
    }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::FileNothing:
    default:
        // No DDE or automation server here: the main window comes up with nothing opened.
        return TRUE;
    }
}

// ---------------------------------------------------------------------------------------------

int RunApplication(HINSTANCE instance, int showCommand) {
    CWinApp* app = GetApp();
    if (!app)
        return -1;
    app->m_hInstance = instance;
    app->m_nCmdShow = showCommand;
    app->InitApplicationName();
    // Arguments after the program name, as the process received them.
    CString commandLine = Narrow(GetCommandLineW());
    // Skips the program name: a quoted name up to its closing quote, else up to the first space or
    // tab. "C:\A B\x.exe"  f.txt leaves f.txt.
    const char* p = commandLine.GetString();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // m_lpCmdLine points into commandLine, so it stays valid only while RunApplication is running.
    app->m_lpCmdLine = p;

    // On a failed start the main window is destroyed, and ExitInstance's result becomes the exit
    // code.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
