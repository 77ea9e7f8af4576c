// CNerixApp: start-up of the integrated tool, its application-level commands, the opening of
// connection lists by path and the help entry point.
#pragma once
#include "framework/WinApp.h"

class CNerixApp : public CWinApp {
public:
    BOOL InitInstance() override;
    CDocument* OpenDocumentFile(const char* path) override;
    void WinHelp(DWORD_PTR data, UINT command) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;

    // Opens a connection list: one document per accepted record. Returns the first document
    // opened, or null.
    CDocument* OpenConnectionList(const char* path, BOOL prompt);

protected:
    void OnFileNew();
    void OnFileOpen();
    void OnRemotePowerOn();
    void OnAppAbout();
    void BringMainToFront();
};
