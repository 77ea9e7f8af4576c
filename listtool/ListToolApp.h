// CListToolApp: the list tool's application object; runs the main dialog modally and ends.
#pragma once
#include "framework/WinApp.h"

class CListToolApp : public CWinApp {
public:
    // Sockets, control hosting, the modal main dialog; FALSE in every case.
    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The framework's help path shows nothing: help comes from the toolbar only.
    void WinHelp(DWORD_PTR data, UINT command) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;

protected:
    void OnHelp();
};
