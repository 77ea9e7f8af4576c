/*
 * Routes every message box through one place: a hook set by SetMessageBoxHook answers in place of
 * the window; otherwise the code page 932 texts are widened for MessageBoxW. AppMessageBox adds
 * the application's name as caption and its visible main window as owner.
 */
#include "framework/MessageBox.h"

#include "framework/Resource.h"
#include "framework/TextCodec.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

namespace {

MessageBoxHook s_messageBoxHook = nullptr;

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    s_messageBoxHook = hook;
}

int MessageBoxText(HWND owner, const char* text, const char* caption, UINT type) {
    // Null texts reach the hook as empty strings.
    if (s_messageBoxHook)
        return s_messageBoxHook(owner, text ? text : "", caption ? caption : "", type);
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), type);
}

int AppMessageBox(const char* text, UINT type, UINT) {
    CWinApp* app = GetApp();
    HWND owner = nullptr;
    CString caption;
    if (app) {
        caption = app->m_strAppName;
        if (app->m_pMainWnd && IsWindowVisible(app->m_pMainWnd->m_hWnd))
            owner = app->m_pMainWnd->m_hWnd;
    }
    return MessageBoxText(owner, text, caption, type);
}

int AppMessageBox(UINT stringId, UINT type, UINT helpId) {
    return AppMessageBox(LoadResString(stringId), type, helpId);
}
