/*
 * Maps this thread's window handles to their CWnd objects and routes every message through those
 * objects. During CreateEx, the object waiting for a window is attached when StaticWndProc gets
 * the window's first message; a window whose class runs some other procedure is subclassed once it
 * exists. Messages go from WindowProc to OnWndMsg, then to OnCommand or OnNotify, and anything
 * unhandled goes to the saved previous procedure or to DefWindowProcW. Each window creates its
 * CControlHost, and with it the ActiveX container, on first use and closes it at WM_DESTROY or in
 * the destructor. A dialog template's ActiveX controls are handed over through thread-local state
 * that the next WM_INITDIALOG consumes.
 */
#include "framework/Wnd.h"

#include <algorithm>

#include <map>
#include <vector>
#include <set>

#include "framework/ControlSite.h"
#include "framework/Frame.h"
#include "framework/TextCodec.h"

// The container of a window's hosted controls, with the window as the target of their events.
class CControlHost : public IControlEventTarget {
public:
    // The container is built from the window's handle, so a host can only be made after m_hWnd is
    // set; GetControlContainer checks this. m_wnd is declared before m_container, so it is already
    // initialised here.
    explicit CControlHost(CWnd* wnd) : m_wnd(wnd), m_container(wnd->m_hWnd, this) {}
    // Each control event goes to the window's virtual OnControlEvent, where a derived window can
    // look it up with DispatchEvent.
    void OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) override {
        m_wnd->OnControlEvent(controlId, dispid, params);
    }
    COleControlContainer* Container() { return &m_container; }

private:
    CWnd* m_wnd;
    COleControlContainer m_container;
};

namespace {

// Windows of this thread and their objects (the programs have one user-interface thread).
std::map<HWND, CWnd*>& PermanentMap() {
    // This is a function-local static, so the map is built on its first use, whatever order the
    // other statics are constructed in.
    static std::map<HWND, CWnd*> map;
    return map;
}

// The object waiting for its window. HookCreation sets it just before CreateWindowExW, and the
// first StaticWndProc call that finds no attached object takes it.
thread_local CWnd* t_pWndInit = nullptr;
// A borrowed pointer: the caller keeps the vector alive until the dialog's WM_INITDIALOG has been
// handled.
thread_local const std::vector<CDialogClassIdControl>* t_pTemplateControls = nullptr;
// The outcome of the last CreateTemplateControls call; SetPendingTemplateControls resets it to
// S_OK.
thread_local HRESULT t_templateControlsResult = S_OK;

} // namespace

CWnd::CWnd() = default;

// The container is closed first. The window is destroyed only while this object is still the one
// mapped to it. The old procedure is restored and the object detached before ::DestroyWindow, so
// the destroy messages go to the old procedure or DefWindowProcW and not to an object that is
// part-way through destruction.
CWnd::~CWnd() {
    DestroyControlContainer();
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The object goes first: its window must not outlive it.
        HWND hwnd = m_hWnd;
        if (m_pfnSuper)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        DetachPermanent();
        ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto it = PermanentMap().find(hwnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

void CWnd::AttachPermanent(HWND hwnd) {
    m_hWnd = hwnd;
    PermanentMap()[hwnd] = this;
}

// The entry is erased only when it belongs to this object, so a handle that has since been
// attached to another object keeps that object's entry; m_hWnd is cleared either way.
void CWnd::DetachPermanent() {
    if (m_hWnd) {
        auto it = PermanentMap().find(m_hWnd);
        if (it != PermanentMap().end() && it->second == this)
            PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
}

void CWnd::HookCreation(CWnd* wnd) {
    t_pWndInit = wnd;
}

void SetPendingTemplateControls(const std::vector<CDialogClassIdControl>* controls) {
    t_pTemplateControls = controls;
    t_templateControlsResult = S_OK;
}

HRESULT PendingTemplateControlsResult() {
    return t_templateControlsResult;
}

// The pending list is cleared before use, so it serves exactly one WM_INITDIALOG even when
// creation fails. A null or empty list counts as success, and a window without a container records
// E_FAIL.
BOOL CreateTemplateControls(CWnd* wnd) {
    const std::vector<CDialogClassIdControl>* controls = t_pTemplateControls;
    t_pTemplateControls = nullptr;
    if (!controls || controls->empty())
        return TRUE;
    COleControlContainer* container = wnd->GetControlContainer();
    t_templateControlsResult = container ? container->CreateControls(*controls) : E_FAIL;
    return SUCCEEDED(t_templateControlsResult);
}

// The name encodes all four traits, so equal traits give the same name and later calls return the
// stored copy. The returned pointer points into the set, whose nodes do not move, so it stays
// valid while the set lives.
const wchar_t* RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::set<std::wstring> registered;
    wchar_t name[96];
    wsprintfW(name, L"NxWnd:%x:%p:%p:%p", classStyle, cursor, background, icon);
    auto it = registered.find(name);
    if (it != registered.end())
        return it->c_str();
    WNDCLASSW wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = CWnd::StaticWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
    return registered.insert(name).first->c_str();
}

// When no class is given, a default one is used: double-click messages, the arrow cursor, and the
// system window-colour brush (COLOR_WINDOW + 1).
BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass)
        cs.lpszClass =
            RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

// The title is widened and every field is placed in a CREATESTRUCTW, so a PreCreateWindow override
// can change any of them or cancel creation.
BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const char* windowName, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU idOrMenu, void* param) {
    std::wstring title = Widen(windowName);
    CREATESTRUCTW cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = title.c_str();
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = GetModuleHandleW(nullptr);
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs))
        return FALSE;
    // Classes of this framework run StaticWndProc, so the very first message reaches the object.
    HookCreation(this);
    HWND hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // If no message reached StaticWndProc, the hook is still set; clearing it stops the next,
    // unrelated window on this thread from attaching to this object.
    if (t_pWndInit == this)
        t_pWndInit = nullptr;
    // A window that was created while m_hWnd is still null never sent a message through
    // StaticWndProc.
    if (hwnd && !m_hWnd) {
        // A class of some other procedure: subclass it now.
        SubclassWindow(hwnd);
    }
    return hwnd != nullptr;
}

// This only asks Windows to destroy the window; StaticWndProc clears the map entry and m_hWnd at
// WM_NCDESTROY.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// The procedure is left unchanged, so messages reach WindowProc only if the class already runs
// StaticWndProc.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd)
        return FALSE;
    AttachPermanent(hwnd);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    DetachPermanent();
    return hwnd;
}

// A handle that any object already owns is refused. The old procedure is saved only when it is not
// StaticWndProc, so DefWindowProc never chains back into this procedure.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd))
        return FALSE;
    AttachPermanent(hwnd);
    WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (old != StaticWndProc) {
        m_pfnSuper = old;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWndProc));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (hwnd && m_pfnSuper)
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    DetachPermanent();
    return hwnd;
}

// SendMessage from inside a handler re-enters here, so m_current is saved and restored around each
// call. Default() then answers the inner message, and the outer message is current again
// afterwards.
LRESULT CALLBACK CWnd::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (!wnd && t_pWndInit) {
        wnd = t_pWndInit;
        t_pWndInit = nullptr;
        wnd->AttachPermanent(hwnd);
    }
    if (!wnd)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    CurrentMessage saved = wnd->m_current;
    wnd->m_current = {msg, wParam, lParam};
    // A dialog whose template controls cannot be created is not initialised; its creator
    // destroys it.
    if (msg == WM_INITDIALOG && !CreateTemplateControls(wnd)) {
        wnd->m_current = saved;
        return FALSE;
    }
    LRESULT result = wnd->WindowProc(msg, wParam, lParam);
    // The container is closed only while this object still owns the window.
    if (msg == WM_DESTROY && FromHandlePermanent(hwnd) == wnd)
        wnd->DestroyControlContainer(); // the controls go while their windows still exist
    // This is the window's last message. The object is fully detached before PostNcDestroy because
    // that call may delete it; after that only the local result is used.
    if (msg == WM_NCDESTROY) {
        wnd->m_pCtrlSite = nullptr;
        wnd->m_pfnSuper = nullptr;
        wnd->DetachPermanent();
        wnd->PostNcDestroy(); // may delete the object
        return result;
    }
    // The handler may have destroyed the window and with it the object.
    if (FromHandlePermanent(hwnd) == wnd)
        wnd->m_current = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(msg, wParam, lParam, &result))
        return result;
    return DefWindowProc(msg, wParam, lParam);
}

// Only WM_COMMAND and WM_NOTIFY are routed here; everything else is reported as unhandled, so
// WindowProc passes it on.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
        return OnNotify(wParam, lParam, result);
    default:
        return FALSE;
    }
}

// For example, a click on button 101 arrives with lParam set to the button's handle and BN_CLICKED
// in the high word, and becomes OnCmdMsg(101, CN_COMMAND). Menu and accelerator commands have no
// control handle, so their high word is not checked. Id 0 is refused.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    UINT notify = HIWORD(wParam);
    // Notifications of child controls other than clicks are not commands.
    if (control && notify != BN_CLICKED)
        return FALSE;
    if (id == 0)
        return FALSE;
    return OnCmdMsg(id, CN_COMMAND, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return CallWindowProcW(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.msg, m_current.wParam, m_current.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Only objects with m_bAutoDelete set delete themselves, and this is the last thing StaticWndProc
// does with the object.
void CWnd::PostNcDestroy() {
    if (m_bAutoDelete)
        delete this;
}

BOOL CWnd::OnControlEvent(UINT, DISPID, DISPPARAMS*) {
    return FALSE;
}

// m_pCtrlCont points into the host, so it is valid only while m_pControlHost lives.
COleControlContainer* CWnd::GetControlContainer() {
    if (!m_pControlHost && m_hWnd) {
        m_pControlHost.reset(new CControlHost(this));
        m_pCtrlCont = m_pControlHost->Container();
    }
    return m_pCtrlCont;
}

// The sites are cleared from the bound objects before DestroyAll frees them, so no object keeps a
// pointer to a freed site.
void CWnd::DestroyControlContainer() {
    if (!m_pControlHost)
        return;
    // The objects bound to the controls' windows lose their sites first.
    for (const CControlSitePtr& site : m_pCtrlCont->Sites())
        if (CWnd* bound = FromHandlePermanent(site->GetControlWindow()))
            bound->m_pCtrlSite = nullptr;
    m_pCtrlCont->DestroyAll();
    m_pCtrlCont = nullptr;
    m_pControlHost.reset();
}

// DISPPARAMS holds arguments in reverse order, so call-order index i is rgvarg[cArgs-1-i]; with 3
// arguments, index 0 reads rgvarg[2]. A failed conversion to VT_I4 gives 0.
long EventArgLong(const DISPPARAMS* params, UINT index) {
    if (!params || index >= params->cArgs)
        return 0;
    VARIANT v;
    VariantInit(&v);
    long value = 0;
    if (SUCCEEDED(VariantChangeType(&v, &params->rgvarg[params->cArgs - 1 - index], 0, VT_I4)))
        value = v.lVal;
    VariantClear(&v);
    return value;
}

// The buffer has room for the terminator, and only the count actually copied is narrowed, which
// can be less than the length asked for first.
CString CWnd::GetWindowText() const {
    int n = GetWindowTextLengthW(m_hWnd);
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(m_hWnd, &w[0], n + 1);
    return Narrow(w.c_str(), n);
}

void CWnd::SetWindowText(const char* text) {
    SetWindowTextW(m_hWnd, Widen(text).c_str());
}

void CWnd::SetDlgItemText(int id, const char* text) {
    SetWindowTextW(GetDlgItem(id), Widen(text).c_str());
}

CString CWnd::GetDlgItemText(int id) const {
    HWND item = GetDlgItem(id);
    int n = GetWindowTextLengthW(item);
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(item, &w[0], n + 1);
    return Narrow(w.c_str(), n);
}

// The style is written, and the window repositioned, only when it changes; removing a bit that is
// not set and adding nothing returns FALSE.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

// For example, with an owner spanning 100 to 900 and a window 400 wide, x = (100+900-400)/2 = 300.
// A child uses its parent's client rectangle, whose origin is 0,0, which matches the client
// coordinates that SetWindowPos uses for children.
void CWnd::CenterWindow() {
    if (!m_hWnd)
        return;
    bool child = (GetStyle() & WS_CHILD) != 0;
    HWND around = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT rc, area;
    ::GetWindowRect(m_hWnd, &rc);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    HMONITOR hm = MonitorFromWindow(around ? around : m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfoW(hm, &monitor))
        return;
    RECT bounds = monitor.rcWork;
    if (child)
        ::GetClientRect(around, &area);
    else if (around && ::IsWindowVisible(around) && !::IsIconic(around))
        ::GetWindowRect(around, &area);
    else
        area = bounds;
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    int x = (area.left + area.right - width) / 2;
    int y = (area.top + area.bottom - height) / 2;
    if (!child) {
        // min is applied before max, so a window wider than the work area ends up at the work
        // area's left edge.
        x = std::max(static_cast<int>(bounds.left), std::min(x, static_cast<int>(bounds.right) - width));
        y = std::max(static_cast<int>(bounds.top), std::min(y, static_cast<int>(bounds.bottom) - height));
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The search starts at the parent, so this window is never returned. Windows with no attached
// object, or whose object is not a frame, make dynamic_cast yield null and are skipped.
CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h)))
            return frame;
    }
    return nullptr;
}
