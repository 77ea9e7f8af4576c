// Runs the integrated tool's application object inside a test.
#pragma once
#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/MDIChildWnd.h"
#include "framework/MDIFrameWnd.h"
#include "integrated/NerixApp.h"
#include "ComponentJournal.h"
#include "MessagePump.h"

// The application with its help entry point recorded (data word, command) instead of run.
class CRecordingNerixApp : public CNerixApp {
public:
    void WinHelp(DWORD_PTR data, UINT command) override {
        m_helpCalls.push_back({data, command});
        if (m_passHelpOn)
            CNerixApp::WinHelp(data, command);
    }
    std::vector<std::pair<DWORD_PTR, UINT>> m_helpCalls;
    bool m_passHelpOn = false; // the request goes on to the real entry point too
};

class CNerixAppFixture {
public:
    CNerixAppFixture();
    ~CNerixAppFixture();
    // InitInstance with this command line (the arguments after the program name).
    BOOL Start(const char* commandLine = "");
    CMDIFrameWnd* Main() const { return static_cast<CMDIFrameWnd*>(m_app.m_pMainWnd); }
    std::set<std::string> ChildTitles() const;
    std::string MainTitle() const;

    CRecordingNerixApp m_app;
};

// The calls of one control in the component's journal ("Viewer#3 Connect(TRUE)" → "Connect(TRUE)").
std::vector<std::string> JournalCallsOf(const char* prefix);
// "Viewer#N" of the viewer control whose window is given.
std::string ViewerPrefix(HWND controlWindow);
// Deletes the integrated tool's per-user settings key.
void DeleteNerixSettings();
