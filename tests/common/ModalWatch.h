// A bound on a modal window a test waits for. A test that answers a modal window from a timer
// hangs until the ctest time-out when the window never appears (or appears under another
// title); with a watch it fails within seconds: when `answered` still says false after the
// limit, the watch ends this thread's modal windows (dialogs with IDABORT, others with
// WM_CLOSE) and records a failure. One watch per thread at a time.
#pragma once
#include <windows.h>

#include <functional>

class CModalWatch {
public:
    explicit CModalWatch(std::function<bool()> answered, DWORD limitMs = 5000);
    ~CModalWatch();
    CModalWatch(const CModalWatch&) = delete;
    CModalWatch& operator=(const CModalWatch&) = delete;

    bool TimedOut() const { return m_timedOut; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    std::function<bool()> m_answered;
    UINT_PTR m_timer = 0;
    DWORD m_limit;
    bool m_timedOut = false;
};
