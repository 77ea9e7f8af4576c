// Runs the integrated tool's application object inside a test.
#pragma once
#include <windows.h>

#include <set>
#include <string>

#include "framework/Frame.h"
#include "integrated/NerixApp.h"

class CNerixAppFixture {
public:
    CNerixAppFixture();
    ~CNerixAppFixture();
    // InitInstance with this command line (the arguments after the program name).
    BOOL Start(const char* commandLine = "");
    CMDIFrameWnd* Main() const { return static_cast<CMDIFrameWnd*>(m_app.m_pMainWnd); }
    std::set<std::string> ChildTitles() const;
    std::string MainTitle() const;

    CNerixApp m_app;
};

void PumpMessages();
// Deletes the integrated tool's per-user settings key.
void DeleteNerixSettings();
