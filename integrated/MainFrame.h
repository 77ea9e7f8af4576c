// CMainFrame: the integrated tool's multiple-document main window.
#pragma once
#include "framework/Frame.h"

class CMainFrame : public CMDIFrameWnd {
public:
    int OnCreate(LPCREATESTRUCTW cs) override;
};
