/*
 * Implements the COM side shared by every control. Invoke looks up the call's DISPID in the
 * derived control's operation table, coerces the arguments, journals the call, runs the handler
 * and then lets the hook overrides change the result. Events are journaled and then sent through
 * the control's single connection point. The constructor registers the control and locks the
 * module, and the destructor undoes both after stopping the timer and destroying the window. The
 * reference count starts at 1, so the creator holds the first reference.
 */
#include "component/Control.h"

#include "framework/TextCodec.h"

namespace nxocx {

// --- CControlBase: identity ---

CControlBase::CControlBase(int kind, const CLSID& clsid, const IID& events, const wchar_t* kindName,
                           const std::vector<COperation>* operations)
    : m_kindName(kindName), m_kind(kind), m_serial(NextSerial(kind)), m_clsid(clsid), m_operations(operations),
      m_point(this, events), m_window(this, static_cast<IDispatch*>(this)), m_activation(&m_window) {
    // Paired with UnlockModule and UnregisterControl in the destructor.
    LockModule();
    RegisterControl(this);
}

CControlBase::~CControlBase() {
    // The timer and window go before the control is unregistered.
    m_window.StopTimer();
    m_window.Destroy();
    UnregisterControl(this);
    UnlockModule();
}

STDMETHODIMP CControlBase::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    void* p = nullptr;
    // IOleWindow and IProvideClassInfo are answered with their derived interfaces' pointers, which
    // begin with the base interface's methods. An unknown IID leaves *ppv null.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch))
        p = static_cast<IDispatch*>(this);
    else if (IsEqualIID(riid, IID_IOleObject))
        p = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject))
        p = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer))
        p = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
        p = static_cast<IProvideClassInfo2*>(this);
    *ppv = p;
    if (!p)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CControlBase::AddRef() {
    // Interlocked, so the count stays right when references are taken and dropped on several
    // threads.
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) CControlBase::Release() {
    LONG refs = InterlockedDecrement(&m_refs);
    // Returns the decremented local value, never the member, because at zero the object is already
    // deleted.
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

// --- IDispatch ---

STDMETHODIMP CControlBase::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CControlBase::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

// Only the first name, the member, is looked up; any parameter names get DISPID_UNKNOWN. For
// example, {"OpenList", "Path"} yields {its id, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME, while the
// member's id is still filled in.
STDMETHODIMP CControlBase::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (i == 0 && names[i]) {
            if (const COperation* op = FindOperation(*m_operations, Narrow(names[i]).GetString()))
                ids[i] = op->id;
        }
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP CControlBase::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                  UINT* argErr) {
    const COperation* found = FindOperation(*m_operations, id);
    // Both method calls and property gets run the same handler; a call with neither flag is
    // reported as not found.
    if (!found || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    CCallArgs args;
    HRESULT hr = found->Coerce(params, &args, argErr);
    if (FAILED(hr))
        return hr;
    // Journaled after coercion, so the journal shows the coerced arguments; a call that fails
    // coercion is not journaled.
    Journal(found->FormatCall(Prefix(), args));
    CComRef<CControlBase> keep(this); // an event handler may release the control
    VARIANT value;
    VariantInit(&value);
    found->handler(*this, args, &value);
    // Applied after the handler, so a hook override can replace the value the handler produced.
    m_overrides.Apply(*found, args, &value);
    // The VARIANT is copied bit for bit, so its contents, such as a BSTR, now belong to the
    // caller. With no result wanted, the value is cleared to free them.
    if (result) {
        VariantInit(result);
        *result = value; // ownership moves to the caller
    } else {
        VariantClear(&value);
    }
    return S_OK;
}

// --- IOleObject ---

STDMETHODIMP CControlBase::SetClientSite(IOleClientSite* pClientSite) {
    m_site = CComRef<IOleClientSite>(pClientSite);
    return S_OK;
}

STDMETHODIMP CControlBase::GetClientSite(IOleClientSite** ppClientSite) {
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = m_site.Get();
    if (*ppClientSite)
        (*ppClientSite)->AddRef();
    return S_OK;
}

STDMETHODIMP CControlBase::Close(DWORD) {
    // The extra reference keeps the control alive through the steps below. Sinks are dropped
    // before the site so that no event reaches the host after Close.
    CComRef<CControlBase> keep(this);
    InPlaceDeactivate();
    StopTimer();
    m_point.Clear();
    m_site.Reset();
    return S_OK;
}

STDMETHODIMP CControlBase::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                                  LPCRECT lprcPosRect) {
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE: {
        // Prefers the site passed with the verb over the one SetClientSite stored.
        // OLEIVERB_INPLACEACTIVATE activates without showing the window; the other three verbs
        // also show it.
        HRESULT hr =
            m_activation.Activate(pActiveSite ? pActiveSite : m_site.Get(), hwndParent, lprcPosRect, m_kindName);
        if (SUCCEEDED(hr) && iVerb != OLEIVERB_INPLACEACTIVATE)
            ShowWindow(Window(), SW_SHOW);
        return hr;
    }
    case OLEIVERB_HIDE:
        if (Window())
            ShowWindow(Window(), SW_HIDE);
        return S_OK;
    default:
        // OLEOBJ_S_INVALIDVERB is a success code, so hosts that try unknown verbs do not see a
        // failure.
        return OLEOBJ_S_INVALIDVERB;
    }
}

STDMETHODIMP CControlBase::GetUserClassID(CLSID* pClsid) {
    if (!pClsid)
        return E_POINTER;
    *pClsid = m_clsid;
    return S_OK;
}

STDMETHODIMP CControlBase::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!psizel)
        return E_POINTER;
    m_extent = *psizel;
    return S_OK;
}

STDMETHODIMP CControlBase::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!psizel)
        return E_POINTER;
    *psizel = m_extent;
    return S_OK;
}

STDMETHODIMP CControlBase::GetMiscStatus(DWORD, DWORD* pdwStatus) {
    if (!pdwStatus)
        return E_POINTER;
    *pdwStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                 OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
}

// --- IOleInPlaceObject ---

STDMETHODIMP CControlBase::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    *phwnd = Window();
    // Before there is a window, *phwnd is null and the result is E_FAIL.
    return Window() ? S_OK : E_FAIL;
}

STDMETHODIMP CControlBase::InPlaceDeactivate() {
    m_activation.Deactivate();
    return S_OK;
}

STDMETHODIMP CControlBase::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    if (!lprcPosRect)
        return E_POINTER;
    // Without a window, the rectangle is ignored and S_OK is still returned.
    if (Window())
        MoveWindow(Window(), lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
                   lprcPosRect->bottom - lprcPosRect->top, TRUE);
    return S_OK;
}

// --- IConnectionPointContainer, IProvideClassInfo2 ---

STDMETHODIMP CControlBase::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CControlBase::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (!IsEqualIID(riid, m_point.Events()))
        return CONNECT_E_NOCONNECTION;
    *ppCP = &m_point;
    m_point.AddRef();
    return S_OK;
}

STDMETHODIMP CControlBase::GetClassInfo(ITypeInfo** ppTI) {
    if (ppTI)
        *ppTI = nullptr;
    return E_NOTIMPL; // no type library
}

STDMETHODIMP CControlBase::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
    if (!pGUID)
        return E_POINTER;
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *pGUID = m_point.Events();
    return S_OK;
}

// --- events ---

void CControlBase::FireEvent(DISPID id, DISPPARAMS* params, const std::string& line) {
    // Journaled before firing, so the journal's order matches the order in which events are sent.
    Journal(line);
    CComRef<CControlBase> keep(this);
    m_point.Fire(id, params);
}

void CControlBase::FireStatusChanged(long code, long parameter) {
    VARIANT args[2];
    // DISPPARAMS holds arguments right to left, so StatusChanged(code, parameter) puts parameter
    // in slot 0. The event's DISPID is 1.
    args[0].vt = VT_I4; // last argument first
    args[0].lVal = parameter;
    args[1].vt = VT_I4;
    args[1].lVal = code;
    DISPPARAMS params = {args, nullptr, 2, 0};
    FireEvent(1, &params,
              Prefix() + " => StatusChanged(" + std::to_string(code) + "," + std::to_string(parameter) + ")");
}

void CControlBase::FireDblClick() {
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    FireEvent(DISPID_DBLCLICK, &params, Prefix() + " => DblClick");
}

// --- helpers ---

std::string CControlBase::Prefix() const {
    return ToAnsi(m_kindName) + "#" + std::to_string(m_serial);
}

HWND CControlBase::DialogOwner() const {
    // The top-level window that contains the control; without a control window, the thread's
    // active window is used.
    if (HWND hwnd = Window())
        return GetAncestor(hwnd, GA_ROOT);
    return GetActiveWindow();
}

} // namespace nxocx
