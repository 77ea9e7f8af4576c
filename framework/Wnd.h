// CWnd: one object per window. One static window procedure attaches the object when its window
// is created (or subclassed) and forgets it at WM_NCDESTROY; messages reach WindowProc, which
// gives each to OnWndMsg and passes what is not handled to the default procedure.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <vector>

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CFrameWnd;
class COleControlContainer;
class CControlSite;
class CControlHost;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to a window by this framework, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);

    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const char* windowName, DWORD style, int x, int y, int cx,
                  int cy, HWND parent, HMENU idOrMenu, void* param = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual BOOL DestroyWindow();

    // Takes over an existing window: Attach only records the handle, SubclassWindow also routes
    // its messages through WindowProc.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Returns TRUE when the message was handled; *result is then the answer.
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The message being handled, passed on to DefWindowProc.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PostNcDestroy();

    // Events of the ActiveX controls hosted in this window (control id, dispatch id, arguments).
    virtual BOOL OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params);

    // Helpers over the window handle; text is code page 932.
    CString GetWindowText() const;
    void SetWindowText(const char* text);
    void SetDlgItemText(int id, const char* text);
    CString GetDlgItemText(int id) const;
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    void GetClientRect(RECT* rc) const { ::GetClientRect(m_hWnd, rc); }
    void GetWindowRect(RECT* rc) const { ::GetWindowRect(m_hWnd, rc); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, msg, w, l); }
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, msg, w, l); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParentHwnd() const { return ::GetParent(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    // Centres the window on its owner (a pop-up) or parent (a child), kept inside the work area
    // of the owner's monitor; without either, on that work area.
    void CenterWindow();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    // The nearest frame window above this one (not this one itself), or null.
    CFrameWnd* GetParentFrame() const;
    CWnd* GetParent() const { return FromHandlePermanent(::GetParent(m_hWnd)); }

    // ActiveX hosting: the container of controls hosted in this window (made on first use,
    // closed when the window is destroyed), and for a window that is a hosted control, its site
    // (set when a dialog binds the control to this object).
    COleControlContainer* GetControlContainer();
    COleControlContainer* m_pCtrlCont = nullptr;
    CControlSite* m_pCtrlSite = nullptr;
    // Closes the hosted controls (also done when the window is destroyed).
    void DestroyControlContainer();

    // The procedure of every window class of this framework.
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    WNDPROC m_pfnSuper = nullptr;
    BOOL m_bAutoDelete = FALSE; // PostNcDestroy deletes the object

    // The next window created on this thread is attached to this object.
    static void HookCreation(CWnd* wnd);
    void AttachPermanent(HWND hwnd);
    void DetachPermanent();

private:
    std::unique_ptr<CControlHost> m_pControlHost;
    struct CurrentMessage {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current = {};
};

// A constant table of the handlers of class T for events of hosted controls.
template <class T> struct EventEntry {
    UINT controlId;
    DISPID dispid;
    void (T::*handler)(DISPPARAMS*);
};

template <class T, size_t N>
BOOL DispatchEvent(T* self, const EventEntry<T> (&table)[N], UINT controlId, DISPID dispid, DISPPARAMS* params) {
    for (const EventEntry<T>& e : table) {
        if (e.controlId == controlId && e.dispid == dispid) {
            (self->*e.handler)(params);
            return TRUE;
        }
    }
    return FALSE;
}

// Argument `index` (in call order) of an event as a 32-bit integer; 0 when missing.
long EventArgLong(const DISPPARAMS* params, UINT index);

// The ActiveX controls of the dialog template being created on this thread: the window that
// receives the template's WM_INITDIALOG creates them just before (see CreateDialogWindow).
struct CDialogClassIdControl;
void SetPendingTemplateControls(const std::vector<CDialogClassIdControl>* controls);
// FALSE when a control could not be created (the window then skips its initialisation).
BOOL CreateTemplateControls(CWnd* wnd);
HRESULT PendingTemplateControlsResult();

// Registers (once) and returns a window class of this framework with the given traits.
const wchar_t* RegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);
