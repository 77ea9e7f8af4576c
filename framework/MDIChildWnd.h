// A multiple-document child frame: its shared menu and accelerators, activation through the
// main frame's MDI client.
#pragma once
#include <windows.h>

#include "framework/Frame.h"

// Only pointers to the MDI frame appear here, so a declaration is enough.
class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible) override;
    void OnClose() override;
    void DestroyFrame() override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();

    // Both come from the document template in LoadFrame. The MDI frame installs the menu while
    // this child is active and tries these accelerators before its own.
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelShared = nullptr;

protected:
    // Creation needs a parent CMDIFrameWnd that already has its MDI client.
    BOOL CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context) override;
};
