#include "framework/ControlSite.h"

#include <olectl.h>

#include <string>

#include "framework/DeviceContext.h"
#include "framework/TextCodec.h"

namespace {

// Pins the module holding the object's code (see the header): it stays for the process.
void PinImplementingModule(IUnknown* object) {
    void** vtable = *reinterpret_cast<void***>(object);
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       static_cast<LPCWSTR>(vtable[0]), &module);
}

// Pixels to HIMETRIC (0.01 mm) at the screen's resolution.
SIZEL PixelsToHimetric(int cx, int cy) {
    CClientDC dc(nullptr);
    int dpiX = dc.m_hDC ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    int dpiY = dc.m_hDC ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    return {MulDiv(cx, 2540, dpiX), MulDiv(cy, 2540, dpiY)};
}

// A class registered for the current user only (HKEY_CURRENT_USER\Software\Classes), as a
// per-user installation writes it: created from its in-process server by hand where the
// platform's own look-up does not see such classes.
HRESULT CreateFromUserClasses(REFCLSID clsid, REFIID iid, void** object) {
    wchar_t clsidText[64] = {};
    if (!StringFromGUID2(clsid, clsidText, 64))
        return REGDB_E_CLASSNOTREG;
    std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + clsidText + L"\\InprocServer32";
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = sizeof(path) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return REGDB_E_CLASSNOTREG;
    using GetClassObject = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    HRESULT hr = get ? get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) : REGDB_E_CLASSNOTREG;
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(nullptr, iid, object);
        factory->Release();
    }
    if (FAILED(hr))
        FreeLibrary(module); // a created object keeps its module pinned
    return hr;
}

} // namespace

void CControlSiteCloser::operator()(CControlSite* site) const {
    if (site) {
        site->Close();
        site->Release();
    }
}

CControlSite::CControlSite(HWND parent, REFCLSID clsid, UINT controlId, const RECT& rect, IControlEventTarget* target)
    : m_parent(parent), m_clsid(clsid), m_controlId(controlId), m_rect(rect), m_target(target) {
    m_clientSite.m_owner = this;
    m_inPlaceSite.m_owner = this;
    m_frame.m_owner = this;
    m_sink.m_owner = this;
}

CControlSite::~CControlSite() = default;

ULONG CControlSite::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

ULONG CControlSite::Release() {
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

HRESULT CControlSite::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    void* p = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
        p = static_cast<IOleClientSite*>(&m_clientSite);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
        p = static_cast<IOleInPlaceSite*>(&m_inPlaceSite);
    else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame))
        p = static_cast<IOleInPlaceFrame*>(&m_frame);
    else if (IsEqualIID(riid, IID_IDispatch) || (!IsEqualIID(m_eventsIid, IID_NULL) && IsEqualIID(riid, m_eventsIid)))
        p = static_cast<IDispatch*>(&m_sink);
    *ppv = p;
    if (!p)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

CControlSitePtr CControlSite::Create(HWND parent, REFCLSID clsid, UINT controlId, const RECT& rect, DWORD style,
                                     IControlEventTarget* target, HRESULT* result, REFIID events) {
    CControlSitePtr site(new CControlSite(parent, clsid, controlId, rect, target));
    site->m_callerEventsIid = events;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, site->m_object.OutVoid());
    if (hr == REGDB_E_CLASSNOTREG)
        hr = CreateFromUserClasses(clsid, IID_IOleObject, site->m_object.OutVoid());
    if (SUCCEEDED(hr)) {
        PinImplementingModule(site->m_object.Get());
        hr = site->m_object->QueryInterface(IID_IDispatch, site->m_dispatch.OutVoid());
    }
    if (SUCCEEDED(hr))
        hr = site->Activate(style);
    if (SUCCEEDED(hr))
        site->AdviseEvents(); // a control without events is still usable
    if (result)
        *result = hr;
    if (FAILED(hr))
        site.reset(); // closes whatever was set up
    return site;
}

HRESULT CControlSite::Activate(DWORD style) {
    HRESULT hr = m_object->SetClientSite(&m_clientSite);
    if (FAILED(hr))
        return hr;
    m_clientSiteSet = true;
    SIZEL extent = PixelsToHimetric(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    m_object->SetExtent(DVASPECT_CONTENT, &extent);
    hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_clientSite, 0, m_parent, &m_rect);
    if (FAILED(hr))
        return hr;
    CComRef<IOleInPlaceObject> inPlace;
    if (FAILED(m_object->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())) ||
        FAILED(inPlace->GetWindow(&m_controlWindow)) || !m_controlWindow)
        return E_FAIL;
    SetWindowLongPtrW(m_controlWindow, GWLP_ID, static_cast<LONG_PTR>(m_controlId));
    ShowWindow(m_controlWindow, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if (style & WS_DISABLED)
        EnableWindow(m_controlWindow, FALSE);
    return S_OK;
}

HRESULT CControlSite::AdviseEvents() {
    CComRef<IProvideClassInfo2> info;
    if (SUCCEEDED(m_object->QueryInterface(IID_IProvideClassInfo2, info.OutVoid())))
        info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_eventsIid);
    if (IsEqualIID(m_eventsIid, IID_NULL))
        m_eventsIid = m_callerEventsIid;
    if (IsEqualIID(m_eventsIid, IID_NULL))
        return E_NOINTERFACE;
    CComRef<IConnectionPointContainer> container;
    HRESULT hr = m_object->QueryInterface(IID_IConnectionPointContainer, container.OutVoid());
    if (SUCCEEDED(hr))
        hr = container->FindConnectionPoint(m_eventsIid, m_point.Out());
    if (SUCCEEDED(hr))
        hr = m_point->Advise(static_cast<IDispatch*>(&m_sink), &m_cookie);
    if (FAILED(hr)) {
        m_point.Reset();
        m_cookie = 0;
    }
    return hr;
}

void CControlSite::Move(const RECT& rect) {
    m_rect = rect;
    CComRef<IOleInPlaceObject> inPlace;
    if (m_object && SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
        inPlace->SetObjectRects(&m_rect, &m_rect);
}

void CControlSite::Close() {
    if (m_point) {
        if (m_cookie)
            m_point->Unadvise(m_cookie);
        m_point.Reset();
        m_cookie = 0;
    }
    m_target = nullptr;
    if (m_object) {
        CComRef<IOleInPlaceObject> inPlace;
        if (SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
            inPlace->InPlaceDeactivate();
        m_object->Close(OLECLOSE_NOSAVE);
        if (m_clientSiteSet)
            m_object->SetClientSite(nullptr);
        m_clientSiteSet = false;
    }
    m_dispatch.Reset();
    m_object.Reset();
    m_controlWindow = nullptr;
}

// --- helpers: IUnknown through the site ---

#define NX_SITE_HELPER_UNKNOWN(Helper)                                                                                 \
    STDMETHODIMP CControlSite::Helper::QueryInterface(REFIID riid, void** ppv) {                                       \
        return m_owner->QueryInterface(riid, ppv);                                                                     \
    }                                                                                                                  \
    STDMETHODIMP_(ULONG) CControlSite::Helper::AddRef() {                                                              \
        return m_owner->AddRef();                                                                                      \
    }                                                                                                                  \
    STDMETHODIMP_(ULONG) CControlSite::Helper::Release() {                                                             \
        return m_owner->Release();                                                                                     \
    }

NX_SITE_HELPER_UNKNOWN(CClientSite)
NX_SITE_HELPER_UNKNOWN(CInPlaceSite)
NX_SITE_HELPER_UNKNOWN(CInPlaceFrame)
NX_SITE_HELPER_UNKNOWN(CEventSink)
#undef NX_SITE_HELPER_UNKNOWN

STDMETHODIMP CControlSite::CClientSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CControlSite::CClientSite::GetContainer(IOleContainer** ppContainer) {
    if (ppContainer)
        *ppContainer = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CControlSite::CInPlaceSite::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_owner->m_parent;
    return S_OK;
}

STDMETHODIMP CControlSite::CInPlaceSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                          LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                          LPOLEINPLACEFRAMEINFO lpFrameInfo) {
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect)
        return E_POINTER;
    *ppFrame = &m_owner->m_frame;
    m_owner->AddRef();
    *ppDoc = nullptr;
    *lprcPosRect = m_owner->m_rect;
    *lprcClipRect = m_owner->m_rect;
    if (lpFrameInfo) {
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = GetAncestor(m_owner->m_parent, GA_ROOT);
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

STDMETHODIMP CControlSite::CInPlaceSite::OnPosRectChange(LPCRECT lprcPosRect) {
    if (!lprcPosRect)
        return E_POINTER;
    m_owner->Move(*lprcPosRect);
    return S_OK;
}

STDMETHODIMP CControlSite::CInPlaceFrame::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    *phwnd = GetAncestor(m_owner->m_parent, GA_ROOT);
    return S_OK;
}

STDMETHODIMP CControlSite::CEventSink::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CControlSite::CEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

STDMETHODIMP CControlSite::CEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                              EXCEPINFO*, UINT*) {
    if (result)
        VariantInit(result);
    // Ambient-property reads reach this IDispatch too: none are offered.
    if (id <= DISPID_AMBIENT_BACKCOLOR && id >= DISPID_AMBIENT_BACKCOLOR - 99)
        return DISP_E_MEMBERNOTFOUND;
    CComRef<CControlSite> keep(m_owner);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (m_owner->m_target)
        m_owner->m_target->OnControlEvent(m_owner->m_controlId, id, params ? params : &none);
    return S_OK;
}

// --- COleControlContainer ---

CControlSite* COleControlContainer::CreateControl(REFCLSID clsid, UINT controlId, const RECT& rect, DWORD style,
                                                  HRESULT* result) {
    CControlSitePtr site = CControlSite::Create(m_host, clsid, controlId, rect, style, m_target, result);
    if (!site)
        return nullptr;
    m_sites.push_back(std::move(site));
    return m_sites.back().get();
}

HRESULT COleControlContainer::CreateControls(const std::vector<CDialogClassIdControl>& controls) {
    size_t before = m_sites.size();
    HRESULT hr = S_OK;
    for (const CDialogClassIdControl& control : controls) {
        CLSID clsid;
        hr = CLSIDFromString(Widen(control.classId.c_str()).c_str(), &clsid);
        if (FAILED(hr))
            break;
        RECT rect = {control.x, control.y, control.x + control.cx, control.y + control.cy};
        MapDialogRect(m_host, &rect); // fails (rect unchanged) for a window that is not a dialog
        if (!CreateControl(clsid, control.id, rect, control.style, &hr))
            break;
    }
    if (FAILED(hr)) {
        while (m_sites.size() > before)
            m_sites.pop_back();
    }
    return hr;
}

CControlSite* COleControlContainer::Find(UINT controlId) const {
    for (const CControlSitePtr& site : m_sites) {
        if (site->GetControlId() == controlId)
            return site.get();
    }
    return nullptr;
}

void COleControlContainer::DestroyAll() {
    while (!m_sites.empty())
        m_sites.pop_back();
}
