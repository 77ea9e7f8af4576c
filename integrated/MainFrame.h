// CMainFrame: the integrated tool's multiple-document main window with its toolbar and status bar.
#pragma once
#include "framework/StatusBar.h"
#include "framework/ToolBar.h"
#include "framework/MDIFrameWnd.h"

class CMainFrame : public CMDIFrameWnd {
public:
    int OnCreate(LPCREATESTRUCTW cs) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
};
