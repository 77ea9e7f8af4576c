#include "integrated/MainFrame.h"

int CMainFrame::OnCreate(LPCREATESTRUCTW cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The caption: this text, then the active document's title.
    SetTitle("Nerix 統合ツール");
    return 0;
}
