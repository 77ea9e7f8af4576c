// The frame window: menu, accelerators, bars laid out around its client, the active view.
// Commands are routed from the active view through its document and the frame to the
// application. The multiple-document frames derive from it.
#pragma once
#include <windows.h>

#include <vector>

#include "framework/Wnd.h"

class CView;
class CControlBar;
class CStatusBar;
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
    // Outer bars (the status bar) take their place before the others.
    virtual BOOL IsOuterBar() const { return FALSE; }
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

    // "<document title>[:<window number>]": the part of every frame caption that names a document.
    static CString DocumentCaption(CDocument* doc, int window);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    CDocument* GetActiveDocument();
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* title) { m_strTitle = title; }

    void AddBar(CFrameBar* bar);
    void RemoveBar(CFrameBar* bar);

    // Docking of control bars: the sides of this frame that take bars (CBRS_ALIGN_*).
    void EnableDocking(DWORD alignments) { m_dwDockStyle = alignments; }
    // Docks the bar on a side (0: the first side both allow, top first), ending any floating.
    void DockControlBar(CControlBar* bar, DWORD side = 0);
    // Puts the bar into a small window of its own at a screen position.
    void FloatControlBar(CControlBar* bar, POINT topLeft);
    void ShowControlBar(CControlBar* bar, BOOL show);
    CControlBar* GetControlBar(UINT id) const;
    // The status bar that shows this frame's prompts (the top-level frame's).
    CStatusBar* GetMessageBar() const;
    BOOL IsHelpMode() const { return m_bHelpMode; }
    DWORD m_dwDockStyle = 0;

    CString m_strTitle;
    UINT m_nIDHelp = 0;
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    DWORD m_dwFrameStyle = 0; // frame styles (FWS_ADDTOTITLE) from LoadFrame
    int m_nWindow = 0;        // number of this frame among the frames of its document, 0 when alone

    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The context of the frame being created on this thread, taken by its WM_CREATE.
    static thread_local CCreateContext* s_pCreateContext;
    virtual BOOL CreateFrameWindow(DWORD style, CWnd* parent, CCreateContext* context);
    // Help: contents, help on the current context (F1), context-help mode (Shift+F1).
    void OnHelpFinder();
    void OnHelp();
    void OnContextHelp();
    // F6 and Shift+F6: the focus to the next or previous view of the active frame.
    void OnPaneCommand(UINT id);
    void ExitHelpMode();
    void HelpOnPoint(POINT screen);
    void OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* ui);
    void OnUpdateKeyIndicator(CCmdUI* ui);
    void OnMenuSelect(UINT id, UINT flags, HMENU menu);
    // Prompt text of a command: the part of its string before "\n".
    static CString CommandPrompt(UINT id);
    BOOL m_bHelpMode = FALSE;
    BOOL m_bHelpMenuPending = FALSE; // help mode opened the menu bar
    UINT m_nIDTracking = 0;          // the menu item under the highlight, for F1
    CView* CreateView(CCreateContext* context, UINT id);
    void UpdateMenuPopup(HMENU popup);
    HICON m_hIcon = nullptr;
    CView* m_pViewActive = nullptr;
    std::vector<CFrameBar*> m_bars;
    HWND m_hWndClient = nullptr; // the window laid out in what the bars leave
    // The one caption rule of all frames: base, then " - " and the document's part when the
    // frame adds it (the document's part alone for an empty base); set only when it changes.
    void BuildCaption(BOOL addToTitle, const CString& base, CDocument* doc, int window);
};
