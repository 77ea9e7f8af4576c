#pragma once
#include <windows.h>

#include "framework/ControlBar.h"

// The small window of a floating bar; its caption is the bar's window text.
class CFloatFrame : public CWnd {
public:
    static CFloatFrame* Create(CControlBar* bar, POINT screenTopLeft);
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override { delete this; }
    CControlBar* GetBar() const { return m_pBar; }
    void FitToBar();

private:
    CControlBar* m_pBar = nullptr;
};
