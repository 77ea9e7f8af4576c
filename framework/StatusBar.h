// The status bar: a stretching message pane and key indicators.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "framework/ControlBar.h"

class CStatusBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, DWORD style, UINT id = 0xE801);
    // Pane identifiers: ID_SEPARATOR (0) for the stretching message pane, else a string that
    // gives the indicator's text (and width).
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneText(int index, const char* text);
    CString GetPaneText(int index) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int index) const { return m_panes[static_cast<size_t>(index)].id; }

    SIZE CalcSize(BOOL horizontal) override;
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL IsOuterBar() const override { return TRUE; }

private:
    struct Pane {
        UINT id;
        CString text; // the indicator's text when on
        int width;
    };
    void ApplyParts();
    std::vector<Pane> m_panes;
};
