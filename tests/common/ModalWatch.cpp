/*
 * Keeps a thread timer running for the lifetime of a watch. The constructor publishes the watch in
 * a thread-local pointer and starts the timer. Each tick reads that pointer, and while `answered`
 * still says false it ends every visible, enabled window of the thread, then re-arms itself at 200
 * ms. The destructor stops the timer, clears the pointer and records the time-out.
 */
#include "ModalWatch.h"

#include <gtest/gtest.h>

namespace {

thread_local CModalWatch* t_watch = nullptr;

// Hidden or disabled windows are skipped. Windows of the system dialog class #32770 leave their
// modal loop through EndDialog.
BOOL CALLBACK EndModalWindow(HWND window, LPARAM) {
    if (!::IsWindowVisible(window) || !::IsWindowEnabled(window))
        return TRUE;
    wchar_t cls[16] = {};
    ::GetClassNameW(window, cls, 16);
    if (lstrcmpW(cls, L"#32770") == 0)
        ::EndDialog(window, IDABORT);
    else
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

CModalWatch::CModalWatch(std::function<bool()> answered, DWORD limitMs)
    : m_answered(std::move(answered)), m_limit(limitMs) {
    t_watch = this;
    m_timer = ::SetTimer(nullptr, 0, m_limit, OnTimer);
}

CModalWatch::~CModalWatch() {
    if (m_timer)
        ::KillTimer(nullptr, m_timer);
    t_watch = nullptr;
    if (m_timedOut)
        ADD_FAILURE() << "the modal window never appeared within " << m_limit << " ms";
}

void CALLBACK CModalWatch::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    CModalWatch* watch = t_watch;
    if (!watch || watch->m_answered())
        return;
    watch->m_timedOut = true;
    ::EnumThreadWindows(::GetCurrentThreadId(), EndModalWindow, 0);
    // Again soon, for a modal window behind the one just ended.
    ::KillTimer(nullptr, watch->m_timer);
    watch->m_timer = ::SetTimer(nullptr, 0, 200, OnTimer);
}
