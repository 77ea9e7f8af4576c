// Runs the list tool's main dialog inside a test, modeless, with the component's hooks.
#pragma once
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "MessagePump.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"
#include "listtool/ListToolDlg.h"

// The main dialog with the command line and the program path it parses given by the test.
class CTestListToolDlg : public CListToolDlg {
public:
    CString m_strTestCommandLine = "\"C:\\Tools\\NerixList.exe\"";
    CString m_strTestProgramPath = "C:\\Tools\\NerixList.exe";

protected:
    CString GetProcessCommandLine() const override { return m_strTestCommandLine; }
    CString GetProgramPath() const override { return m_strTestProgramPath; }
};

// Creates the dialog (template 102) and destroys it at the end; the component's hooks, dialog
// answers (Cancel) and journal are reset around each test.
class ListToolFixture {
public:
    ListToolFixture();
    ~ListToolFixture();
    // Creates the dialog modeless; FALSE when it could not be made (component missing).
    bool Open();
    void Close();

    // The calls the list control got since the last ClearJournal ("List#3 Connect(...)" →
    // "Connect(...)").
    std::vector<std::string> Calls() const;
    void ClearJournal();
    // The first n calls (fewer when there are fewer): the control answers some calls with
    // events whose handlers call it again.
    std::vector<std::string> FirstCalls(size_t n) const;

    // Sends StatusChanged(code, parameter) / the double click from the list control.
    void Fire(long code, long parameter = 0);
    void FireDblClick();
    // Overrides what the list control answers.
    void SetResult(const char* operation, long value);
    void SetResultText(const char* operation, const char* text);
    void SetItemName(short row, short column, BOOL found, const char* name);
    void Command(UINT id);

    std::string Title() const;

    CTestListToolDlg m_dlg;
};

// The hook of the loaded component (the test environment keeps Nerix.ocx loaded); a missing
// one fails the test.
void ReportMissingHook(const char* name);
template <class F> F Hook(const char* name) {
    F fn = NerixHook<F>(name);
    if (!fn)
        ReportMissingHook(name);
    return fn;
}

// Code page 932 text of a window.
std::string WindowText(HWND hwnd);

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& rc) {
    return out << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}
