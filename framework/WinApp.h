// CWinApp: the one application object of a program: initialisation, message loop with idle
// processing, documents, recent files, per-user settings, shell command line.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CWnd;
class CDocManager;
class CDocument;
class CRecentFileList;

// What the shell asked for on the command line.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing };
    virtual ~CCommandLineInfo() = default;
    // One argument: text without the leading '/' or '-' when isFlag.
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast);

    ShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;

private:
    int m_pendingPrintArgs = 0;
};

// Splits a command line (without the program name) into arguments as the C run time does.
std::vector<CString> SplitCommandLine(const char* commandLine);

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    // The application's name from string 57344, else the program's file name without extension.
    void InitApplicationName();
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; returns the exit code.
    virtual int Run();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;

    // Documents
    virtual CDocument* OpenDocumentFile(const char* path);
    virtual void AddToRecentFileList(const char* path);
    void AddDocTemplate(class CDocTemplate* docTemplate);
    void CloseAllDocuments(BOOL endSession);
    BOOL SaveAllModified();

    // Help entry point: data word and command.
    virtual void WinHelp(DWORD_PTR data, UINT command);

    // Settings under HKEY_CURRENT_USER\Software\<registry key>\<application name>.
    void SetRegistryKey(const char* key);
    void LoadStdProfileSettings(UINT maxRecentFiles);
    void SaveStdProfileSettings();
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    CString GetAppRegistryPath() const; // Software\<key>\<name>

    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    // Keys inside the system's modal loops (menus): F1 asks the main frame for help.
    virtual BOOL ProcessMessageFilter(int code, MSG* msg);

    HINSTANCE m_hInstance = nullptr;
    CString m_strAppName; // string 57344, else the program's file name
    CString m_strRegistryKey;
    CString m_lpCmdLine; // arguments after the program name
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;
    CDocManager* m_pDocManager = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

protected:
    HHOOK m_hMsgFilter = nullptr; // this thread's message-filter hook, removed by the destructor
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* ui);
};

// The application object of the running program.
CWinApp* GetApp();

// Windows sockets for the program: asks for version 1.1 and accepts only exactly 1.1; on
// success the clean-up runs at program end.
BOOL SocketInit();
// Tests replace the platform's start-up call here.
// The function receives the requested version and a WSADATA to fill.
using SocketStartupFn = int (*)(WORD version, void* data);
void SetSocketStartupForTest(SocketStartupFn fn);

// Lets windows of the program host ActiveX controls (OLE on this thread until program end).
BOOL EnableControlContainer();

// Program entry used by each program's WinMain.
int RunApplication(HINSTANCE instance, int showCommand);
