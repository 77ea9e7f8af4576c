// CFloatingToolBar: the toolbar of full screen (template 135). It hides above the top edge of
// the screen with one pixel showing, slides down when the mouse touches that pixel and slides
// back up when the cursor has stayed away from it for three checks. Its buttons and tooltips
// are the main dialog's: commands and notifications go to the parent unchanged.
#pragma once
#include "framework/Dialog.h"
#include "listtool/DialogToolBar.h"

class CFloatingToolBar : public CDialog {
public:
    // Slide states.
    enum : int {
        kHidden = 0,
        kShown = 1,
        kSlideInFirst = 100,
        kSlideInLast = 107,
        kSlideOutFirst = 200,
        kSlideOutLast = 207
    };
    // Geometry and timers.
    static constexpr int kBarHeight = 29;
    static constexpr int kBarLeft = -4;
    static constexpr int kTopHidden = -28;
    static constexpr int kTopShown = -4;
    static constexpr int kSlideStep = 3;
    static constexpr UINT_PTR kSlideTimer = 100;
    static constexpr UINT kSlideElapse = 10;
    static constexpr UINT_PTR kCheckTimer = 200;
    static constexpr UINT kCheckElapse = 1000;
    static constexpr int kMissesBeforeSlideOut = 3;

    // Creates the hidden bar from template 135 with its own copy of the main toolbar.
    BOOL Create(CDialogToolBar* mainToolBar, WORD toolBarResource, CWnd* parent);
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Copies the enabled, pressed and hidden states of every button from the main toolbar.
    void SyncButtons();

    int m_nSlideState = kHidden;
    int m_nTop = kTopHidden;
    int m_nOutsideCount = 0;
    CDialogToolBar m_wndToolBar;
    CDialogToolBar* m_pMainToolBar = nullptr;
    WORD m_nToolBarResource = 0;

private:
    void OnShowWindow(BOOL show);
    void OnNcMouseMove();
    void OnSlideTimer();
    void OnCheckTimer();
    void StartSlide(int firstState);
    // Brings the main dialog to the foreground, the bar staying above it.
    void BringParentToFront();
    void KeepAboveParent();
};
