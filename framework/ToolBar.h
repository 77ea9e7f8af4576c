// The toolbar: buttons from a toolbar resource, docked on any side of its frame or floating,
// dragged by its gripper.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "framework/ControlBar.h"
#include "framework/ScopedHandle.h"

class CToolBar : public CControlBar {
public:
    ~CToolBar() override;
    // Creates the toolbar control (flat, with tooltips) as a child of parent.
    BOOL CreateEx(CWnd* parent, DWORD tbStyle, DWORD style, UINT id = 0xE800);
    // Loads the toolbar resource (type 241) and its bitmap of the same identifier.
    BOOL LoadToolBar(UINT id);
    void SetHeight(int height) { m_nHeight = height; }
    int GetCount() const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;

    SIZE CalcSize(BOOL horizontal) override;
    void SetOrientation(BOOL horizontal) override;
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    BOOL IsDragging() const { return m_bDragging; }

protected:
    void BeginDrag(POINT screen);
    void TrackDrag(POINT screen);
    void EndDrag(POINT screen, BOOL cancel);
    void DrawDragFrame(const RECT* rc);

    void ReleaseImageList();

    CScopedImageList m_imageList;
    int m_nHeight = 0;
    BOOL m_bHorizontal = TRUE;
    BOOL m_bDragging = FALSE;
    POINT m_ptDragStart = {0, 0};
    RECT m_rcDragShown = {0, 0, 0, 0};
    BOOL m_bDragShown = FALSE;
};
