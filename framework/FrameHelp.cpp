// A frame's help commands and context-help mode.
#include "framework/Frame.h"

#include "framework/ControlBar.h"
#include "framework/ToolBar.h"
#include "framework/Document.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

void CFrameWnd::OnHelpFinder() {
    if (CWinApp* app = GetApp())
        app->WinHelp(0, HELP_FINDER);
}

void CFrameWnd::OnHelp() {
    CWinApp* app = GetApp();
    if (!app)
        return;
    // m_nIDTracking is non-zero only while OnMenuSelect tracks a command item. Closing the menu
    // can reset it through OnMenuSelect, so the ID is copied before EndMenu.
    if (m_nIDTracking) {
        // F1 on a highlighted menu item: the menu closes, then help on its command.
        UINT id = m_nIDTracking;
        EndMenu();
        app->WinHelp(HID_BASE_COMMAND + id, HELP_CONTEXT);
        return;
    }
    CFrameWnd* frame = GetActiveFrame();
    // Outside a menu, help is on the active frame's resource, offset by HID_BASE_RESOURCE.
    app->WinHelp(HID_BASE_RESOURCE + (frame ? frame->m_nIDHelp : m_nIDHelp), HELP_CONTEXT);
}

void CFrameWnd::OnContextHelp() {
    // Entering help mode twice is ignored. The mouse is captured, so the next click comes to this
    // frame even over other windows.
    if (m_bHelpMode)
        return;
    m_bHelpMode = TRUE;
    SetCapture(m_hWnd);
    SetCursor(LoadCursor(nullptr, IDC_HELP));
    SetMessageText(LoadResString(IDS_HELPMODEMESSAGE));
}

void CFrameWnd::ExitHelpMode() {
    if (!m_bHelpMode)
        return;
    m_bHelpMode = FALSE;
    m_bHelpMenuPending = FALSE;
    // The capture is released only if this frame still holds it.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    SetMessageText(nullptr);
}

void CFrameWnd::HelpOnPoint(POINT screen) {
    CWinApp* app = GetApp();
    HWND hit = WindowFromPoint(screen);
    // This frame's resource help is the fallback when nothing more specific is found under the
    // point.
    DWORD_PTR data = HID_BASE_RESOURCE + m_nIDHelp;
    if (CToolBar* bar = dynamic_cast<CToolBar*>(FromHandlePermanent(hit))) {
        POINT pt = screen;
        ScreenToClient(bar->m_hWnd, &pt);
        int index = static_cast<int>(bar->SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
        // TB_HITTEST is negative off any button, and an item ID of 0 is skipped. Both cases keep
        // the fallback.
        if (index >= 0 && bar->GetItemID(index))
            data = HID_BASE_COMMAND + bar->GetItemID(index);
    } else {
        // For any other window, the nearest enclosing frame, walking up through parents, supplies
        // its resource help ID.
        for (HWND h = hit; h; h = ::GetParent(h)) {
            if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) {
                data = HID_BASE_RESOURCE + frame->m_nIDHelp;
                break;
            }
        }
    }
    // Help mode is left, releasing the capture, before help is shown.
    ExitHelpMode();
    if (app)
        app->WinHelp(data, HELP_CONTEXT);
}
