// The multiple-document main frame with its MDI client and the Window menu's commands.
#pragma once
#include <windows.h>

#include <vector>

#include "framework/Frame.h"

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
    // Posted by a closing child frame: the main frame then refreshes its menu and caption.
    static constexpr UINT WM_REFRESH_FRAME = WM_APP + 0x3F0;

    BOOL OnCreateClient(CCreateContext* context) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void OnUpdateFrameMenu(HMENU alternate) override;
    CFrameWnd* GetActiveFrame() override;

    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(HWND child);
    std::vector<CMDIChildWnd*> GetChildFrames() const;

    HWND m_hWndMDIClient = nullptr;

protected:
    void OnWindowNew();
    void OnWindowCommand(UINT id);
    void OnUpdateWindowCommand(CCmdUI* ui);
    // The window menu's list of open windows: each entry enabled, the active one checked,
    // every entry under its window's current title.
    CMDIChildWnd* ChildOfListEntry(UINT id) const;
    void OnWindowListEntry(UINT id);
    void OnUpdateWindowListEntry(CCmdUI* ui);
};
