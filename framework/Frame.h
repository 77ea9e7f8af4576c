// Frame windows: the single frame, the multiple-document main frame with its MDI client, and
// the multiple-document child frame. Commands are routed from the active view through its
// document and the child frame to the main frame and the application.
#pragma once
#include <windows.h>

#include <vector>

#include "framework/Wnd.h"

class CView;
class CDocument;
class CDocTemplate;
struct CCreateContext;

// Something docked to a frame's border (toolbar, status bar): it takes its part of the
// remaining client rectangle when the frame lays out.
class CFrameBar {
public:
    virtual ~CFrameBar() = default;
    virtual void LayoutInFrame(RECT& remaining, HDWP& dwp) = 0;
    virtual BOOL IsBarVisible() const = 0;
    // Idle refresh of button states or indicators through the frame's routing.
    virtual void OnIdleUpdate(CCmdTarget* target) { (void)target; }
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Loads title string, menu, accelerators and icon of one resource identifier and creates the
    // window. The style may carry FWS_ADDTOTITLE. Once the window exists it owns the object (deleted
    // at WM_NCDESTROY); when LoadFrame fails the caller still owns it.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual int OnCreate(LPCREATESTRUCTW cs);
    virtual BOOL OnCreateClient(CCreateContext* context);
    virtual void RecalcLayout();
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void OnUpdateFrameMenu(HMENU alternate);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // Called when the frame is about to close; the default asks the application.
    virtual void OnClose();
    // Destroys the frame window (an MDI child through its client).
    virtual void DestroyFrame();
    // Shows a prompt in the message pane (status bar); empty text shows the idle prompt.
    virtual void SetMessageText(const char* text);
    // Refreshes bars at idle time.
    virtual void OnIdleUpdateCmdUI();

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    CDocument* GetActiveDocument();
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* title) { m_strTitle = title; }

    void AddBar(CFrameBar* bar);
    void RemoveBar(CFrameBar* bar);

    CString m_strTitle;
    UINT m_nIDHelp = 0;
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    DWORD m_dwFrameStyle = 0; // frame styles (FWS_ADDTOTITLE) from LoadFrame
    int m_nWindow = 0;        // number of this frame among the frames of its document, 0 when alone

protected:
    virtual BOOL CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context);
    CView* CreateView(CCreateContext* context, UINT id);
    void UpdateMenuPopup(HMENU popup);
    HICON m_hIcon = nullptr;
    CView* m_pViewActive = nullptr;
    std::vector<CFrameBar*> m_bars;
    HWND m_hWndClient = nullptr; // the window laid out in what the bars leave
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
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
};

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

    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelShared = nullptr;

protected:
    BOOL CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context) override;
};
