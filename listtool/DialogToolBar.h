// CDialogToolBar: the list tool's toolbar in a dialog (the main dialog and the floating bar).
#pragma once
#include "framework/ToolBar.h"

class CDialogToolBar : public CToolBar {
public:
    // The idle update: while visible and with a parent, the buttons are updated with the parent
    // as target (wParam: disable the buttons without a handler).
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // State helpers over the toolbar control, by command.
    void EnableButton(UINT id, BOOL enable);
    void PressButton(UINT id, BOOL press);
    BOOL IsButtonEnabled(UINT id) const;
    BOOL IsButtonPressed(UINT id) const;
};

// Builds a toolbar of the list tool in parent: control-bar identifier 1000, height 24 across the
// top of the client area, tooltips, flat buttons, from the toolbar resource given.
BOOL CreateListToolBar(CDialogToolBar& bar, CWnd* parent, UINT resourceId);
