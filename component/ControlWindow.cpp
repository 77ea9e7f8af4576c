/*
 * Hosts a control's child window and timer, passing paint, click, double-click, key and tick
 * messages to the owner. WindowProc ties the window to its object through the window's user data
 * from WM_NCCREATE to WM_NCDESTROY. The timer is a window timer while the window exists and a
 * thread timer otherwise; a thread timer is found through a static map from system timer id to
 * object. Destroy moves a running timer to the thread. Timer, double-click and key calls hold the
 * owner's identity while they run.
 */
#include "component/ControlWindow.h"

#include <map>

#include "component/Runtime.h"
#include "framework/Dispatch.h" // CComRef (header only)

namespace nxocx {

const wchar_t kWindowClass[] = L"NerixControlWindow";

namespace {
constexpr UINT_PTR kTimerId = 1;

// Thread timer ids come from the system, so this map is how ThreadTimerProc finds the object of a
// tick; StartTimer adds entries and StopTimer removes them.
std::map<UINT_PTR, CControlWindow*>& ThreadTimers() {
    static std::map<UINT_PTR, CControlWindow*> timers;
    return timers;
}

bool RegisterWindowClass(WNDPROC proc) {
    WNDCLASSEXW wc = {};
    if (GetClassInfoExW(g_instance, kWindowClass, &wc))
        return true;
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0;
}

} // namespace

void UnregisterControlWindowClass() {
    UnregisterClassW(kWindowClass, g_instance);
}

CControlWindow::~CControlWindow() {
    StopTimer();
    Destroy();
}

bool CControlWindow::Create(HWND parent, const RECT& pos, const wchar_t* title) {
    if (!RegisterWindowClass(WindowProc))
        return false;
    m_hwnd = CreateWindowExW(0, kWindowClass, title, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left, pos.top,
                             pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, g_instance, this);
    return m_hwnd != nullptr;
}

void CControlWindow::Destroy() {
    if (!m_hwnd)
        return;
    HWND hwnd = m_hwnd;
    // The period is read before StopTimer zeroes it: a timer running at 500 ms restarts as a 500
    // ms thread timer once m_hwnd is null.
    UINT running = m_timerMs;
    StopTimer();
    DestroyWindow(hwnd); // WM_NCDESTROY clears m_hwnd
    m_hwnd = nullptr;
    if (running)
        StartTimer(running); // a pending attempt goes on without the window
}

void CControlWindow::Invalidate() {
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

// With a window, another call resets the period; without one, a running thread timer keeps its old
// period while m_timerMs takes the new one.
void CControlWindow::StartTimer(UINT milliseconds) {
    m_timerMs = milliseconds;
    if (m_hwnd) {
        SetTimer(m_hwnd, kTimerId, milliseconds, nullptr);
        return;
    }
    if (m_threadTimer)
        return;
    // A null window and id 0 let the system pick the id, which becomes the map key.
    m_threadTimer = SetTimer(nullptr, 0, milliseconds, ThreadTimerProc);
    if (m_threadTimer)
        ThreadTimers()[m_threadTimer] = this;
}

void CControlWindow::StopTimer() {
    m_timerMs = 0;
    if (m_hwnd)
        KillTimer(m_hwnd, kTimerId);
    if (m_threadTimer) {
        KillTimer(nullptr, m_threadTimer);
        ThreadTimers().erase(m_threadTimer);
        m_threadTimer = 0;
    }
}

void CALLBACK CControlWindow::ThreadTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = ThreadTimers().find(id);
    // A tick with no map entry has no object, so its timer is killed.
    if (it == ThreadTimers().end()) {
        KillTimer(nullptr, id);
        return;
    }
    CControlWindow* self = it->second;
    CComRef<IUnknown> keep(self->m_identity);
    self->m_owner->OnTimer();
}

LRESULT CALLBACK CControlWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null before WM_NCCREATE and after WM_NCDESTROY; messages in those gaps fall through to
    // DefWindowProcW.
    auto* self = reinterpret_cast<CControlWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        self = static_cast<CControlWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hwnd = hwnd;
        break;
    case WM_NCDESTROY:
        if (self && self->m_hwnd == hwnd)
            self->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_PAINT:
        if (self) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            self->m_owner->Paint(dc, client);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1; // Paint fills everything
    case WM_LBUTTONDOWN:
        if (self) {
            SetFocus(hwnd);
            // Through short, a position left of the window stays negative: an x word of 0xFFFB
            // becomes -5.
            self->m_owner->OnClick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (self) {
            CComRef<IUnknown> keep(self->m_identity);
            self->m_owner->OnDblClick();
            return 0;
        }
        break;
    case WM_TIMER:
        if (self && wParam == kTimerId) {
            CComRef<IUnknown> keep(self->m_identity);
            self->m_owner->OnTimer();
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (self) {
            CComRef<IUnknown> keep(self->m_identity);
            self->m_owner->OnKey(static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        // Before WM_NCCREATE the answer is the same default the owner interface gives.
        return self ? self->m_owner->DialogCode() : DLGC_WANTARROWS;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace nxocx
