// The base of a frame's control bars (toolbar, status bar): docked on a side of its frame, or
// floating in a small window of its own; the bar styles.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "framework/Frame.h"

// Bar styles, in the low word of a bar's style (the high word holds the window styles).
enum : DWORD {
    CBRS_TOOLTIPS = 0x0010,     // buttons show their command's tip
    CBRS_FLYBY = 0x0020,        // the frame's message pane shows the prompt of the button under the mouse
    CBRS_SIZE_DYNAMIC = 0x0040, // the layout follows the side it is docked on
    CBRS_GRIPPER = 0x0080,      // a handle to drag the bar by
    CBRS_BORDER_BOTTOM = 0x0100,
    CBRS_ALIGN_LEFT = 0x1000,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000,
    CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000,
    CBRS_TOP = CBRS_ALIGN_TOP,
    CBRS_BOTTOM = CBRS_ALIGN_BOTTOM,
    CBRS_LEFT = CBRS_ALIGN_LEFT,
    CBRS_RIGHT = CBRS_ALIGN_RIGHT,
};

class CFloatFrame;

class CControlBar : public CWnd, public CFrameBar {
public:
    ~CControlBar() override;

    // Which sides of its frame the bar may dock on (CBRS_ALIGN_*); 0 keeps it where it is.
    void EnableDocking(DWORD alignments) { m_dwDockStyle = alignments & CBRS_ALIGN_ANY; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    // CBRS_ALIGN_TOP/BOTTOM/LEFT/RIGHT while docked, 0 while floating.
    DWORD GetDockSide() const { return m_dwDockSide; }
    BOOL IsFloating() const { return m_pFloatFrame != nullptr; }
    CFloatFrame* GetFloatFrame() const { return m_pFloatFrame; }
    CFrameWnd* GetDockSite() const { return m_pDockSite; }

    // Where the bar would go if dropped at this screen point: a side of its frame, or 0 to float.
    DWORD DropSide(POINT screen) const;

    // Size the bar wants when laid out horizontally or vertically.
    virtual SIZE CalcSize(BOOL horizontal) = 0;
    virtual void SetOrientation(BOOL horizontal) { (void)horizontal; }
    virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) = 0;

    // CFrameBar
    void LayoutInFrame(RECT& remaining, HDWP& dwp) override;
    BOOL IsBarVisible() const override;
    void OnIdleUpdate(CCmdTarget* target) override { OnUpdateCmdUI(target, TRUE); }

    void PostNcDestroy() override;

protected:
    friend class CFrameWnd;
    friend class CFloatFrame;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    DWORD m_dwDockSide = CBRS_ALIGN_TOP;
    CFrameWnd* m_pDockSite = nullptr;
    CFloatFrame* m_pFloatFrame = nullptr;
};
