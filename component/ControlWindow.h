// The control's child window in the host and the control's timer, which runs on the thread
// while there is no window. Painting, input and ticks go to the owner.
#pragma once
#include <windows.h>

namespace nxocx {

extern const wchar_t kWindowClass[];
// At module unload: the window class of the controls' windows.
void UnregisterControlWindowClass();

// What the window passes on; the window holds the owner's identity while a call runs.
class IControlWindowOwner {
public:
    virtual void Paint(HDC dc, const RECT& client) = 0;
    virtual void OnClick(int, int) {}
    virtual void OnDblClick() {}
    virtual void OnKey(UINT) {}
    virtual void OnTimer() {}
    // What the window answers to WM_GETDLGCODE (the keys it keeps from the dialog).
    virtual UINT DialogCode() const { return DLGC_WANTARROWS; }

protected:
    ~IControlWindowOwner() = default;
};

class CControlWindow {
public:
    CControlWindow(IControlWindowOwner* owner, IUnknown* identity) : m_owner(owner), m_identity(identity) {}
    ~CControlWindow();
    CControlWindow(const CControlWindow&) = delete;
    CControlWindow& operator=(const CControlWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    // A visible child of the parent; false when the class or the window cannot be made.
    bool Create(HWND parent, const RECT& pos, const wchar_t* title);
    // The window goes; a running timer goes on without it.
    void Destroy();
    void Invalidate();
    void StartTimer(UINT milliseconds);
    void StopTimer();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void CALLBACK ThreadTimerProc(HWND, UINT, UINT_PTR id, DWORD);

    IControlWindowOwner* m_owner;
    IUnknown* m_identity;
    HWND m_hwnd = nullptr;
    UINT_PTR m_threadTimer = 0; // timer of the thread while there is no window
    UINT m_timerMs = 0;         // period of the running timer, 0 when none
};

} // namespace nxocx
