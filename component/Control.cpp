#include "component/Control.h"

#include <commdlg.h>

#include <cstdio>

#include "component/Dialogs.h"
#include "component/PowerOn.h"
#include "framework/TextCodec.h"

namespace nxocx {
namespace {} // namespace
const wchar_t kWindowClass[] = L"NerixControlWindow";
namespace {
constexpr UINT_PTR kTimerId = 1;

std::map<UINT_PTR, CControlBase*>& ThreadTimers() {
    static std::map<UINT_PTR, CControlBase*> timers;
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

std::string Quote(const std::wstring& text) {
    return "\"" + ToAnsi(text) + "\"";
}

} // namespace

// --- CCallArgs ---

CCallArgs::~CCallArgs() {
    for (VARIANT& v : m_values)
        VariantClear(&v);
}

std::wstring CCallArgs::Text(size_t i) const {
    BSTR b = m_values[i].bstrVal;
    return b ? std::wstring(b, SysStringLen(b)) : std::wstring();
}

// --- CConnectionPoint ---

STDMETHODIMP CConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CConnectionPoint::AddRef() {
    return m_owner->AddRef();
}
STDMETHODIMP_(ULONG) CConnectionPoint::Release() {
    return m_owner->Release();
}

STDMETHODIMP CConnectionPoint::GetConnectionInterface(IID* piid) {
    if (!piid)
        return E_POINTER;
    *piid = m_owner->EventsIid();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = static_cast<IConnectionPointContainer*>(m_owner);
    m_owner->AddRef();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    CComRef<IDispatch> sink;
    if (FAILED(pUnkSink->QueryInterface(m_owner->EventsIid(), sink.OutVoid())) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, sink.OutVoid())))
        return CONNECT_E_CANNOTCONNECT;
    *pdwCookie = m_nextCookie++;
    m_sinks.emplace_back(*pdwCookie, std::move(sink));
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Unadvise(DWORD dwCookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == dwCookie) {
            CComRef<IDispatch> sink = std::move(it->second); // released after the erase
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

std::vector<CComRef<IDispatch>> CConnectionPoint::Sinks() const {
    std::vector<CComRef<IDispatch>> sinks;
    for (const auto& entry : m_sinks)
        sinks.push_back(entry.second);
    return sinks;
}

// --- CControlBase: identity ---

CControlBase::CControlBase(int kind, const CLSID& clsid, const IID& events, const wchar_t* kindName,
                           const std::vector<COperation>* operations)
    : m_kindName(kindName), m_kind(kind), m_serial(NextSerial(kind)), m_clsid(clsid), m_events(events),
      m_operations(operations), m_point(this) {
    LockModule();
    RegisterControl(this);
}

CControlBase::~CControlBase() {
    StopTimer();
    DestroyControlWindow();
    UnregisterControl(this);
    UnlockModule();
}

STDMETHODIMP CControlBase::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    void* p = nullptr;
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
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) CControlBase::Release() {
    LONG refs = InterlockedDecrement(&m_refs);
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

STDMETHODIMP CControlBase::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const COperation& op : *m_operations) {
            if (i == 0 && names[i] && lstrcmpiA(Narrow(names[i]).GetString(), op.name) == 0)
                ids[i] = op.id;
        }
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CControlBase::CoerceArgs(const COperation& op, DISPPARAMS* params, CCallArgs* args, UINT* argErr) {
    UINT given = params ? params->cArgs : 0;
    if (given != op.args.size())
        return DISP_E_BADPARAMCOUNT;
    if (params && params->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    args->m_values.resize(op.args.size());
    args->m_outs.resize(op.args.size(), nullptr);
    for (VARIANT& v : args->m_values)
        VariantInit(&v);
    for (size_t i = 0; i < op.args.size(); ++i) {
        VARIANT* in = &params->rgvarg[given - 1 - i]; // arguments arrive last first
        if (op.args[i] == EArg::OutText) {
            VARIANT* target = in;
            if (target->vt == (VT_VARIANT | VT_BYREF) && target->pvarVal)
                target = target->pvarVal;
            if (target->vt == (VT_BSTR | VT_BYREF) && target->pbstrVal) {
                args->m_outs[i] = target->pbstrVal;
                continue;
            }
            if (argErr)
                *argErr = given - 1 - static_cast<UINT>(i);
            return DISP_E_TYPEMISMATCH;
        }
        VARTYPE vt = op.args[i] == EArg::Text    ? VT_BSTR
                     : op.args[i] == EArg::Bool  ? VT_BOOL
                     : op.args[i] == EArg::Short ? VT_I2
                                                 : VT_I4;
        if (FAILED(VariantChangeType(&args->m_values[i], in, 0, vt))) {
            if (argErr)
                *argErr = given - 1 - static_cast<UINT>(i);
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

std::string CControlBase::FormatCall(const COperation& op, const CCallArgs& args) const {
    std::string line = Prefix() + " " + op.name;
    if (op.property)
        return line;
    line += "(";
    for (size_t i = 0; i < op.args.size(); ++i) {
        if (i)
            line += ",";
        switch (op.args[i]) {
        case EArg::Text:
            line += Quote(args.Text(i));
            break;
        case EArg::Bool:
            line += args.Bool(i) ? "TRUE" : "FALSE";
            break;
        case EArg::Short:
            line += std::to_string(args.Short(i));
            break;
        case EArg::Long:
            line += std::to_string(args.Long(i));
            break;
        case EArg::OutText:
            line += "out";
            break;
        case EArg::None:
            break;
        }
    }
    return line + ")";
}

STDMETHODIMP CControlBase::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                  UINT* argErr) {
    const COperation* found = nullptr;
    for (const COperation& op : *m_operations) {
        if (op.id == id)
            found = &op;
    }
    if (!found || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    CCallArgs args;
    HRESULT hr = CoerceArgs(*found, params, &args, argErr);
    if (FAILED(hr))
        return hr;
    Journal(FormatCall(*found, args));
    CComRef<CControlBase> keep(this); // an event handler may release the control
    VARIANT value;
    VariantInit(&value);
    Execute(*found, args, &value);
    ApplyOverride(*found, args, &value);
    if (result) {
        VariantInit(result);
        *result = value; // ownership moves to the caller
    } else {
        VariantClear(&value);
    }
    return S_OK;
}

void CControlBase::SetItemNameOverride(short row, short column, bool found, const std::string& name) {
    m_itemNameOverrides[{row, column}] = {found, name};
}

void CControlBase::ClearOverrides() {
    m_overrides.clear();
    m_itemNameOverrides.clear();
}

void CControlBase::ApplyOverride(const COperation& op, const CCallArgs& args, VARIANT* result) {
    if (op.id != DISPID_UNKNOWN && op.args.size() == 3 && op.args[0] == EArg::OutText) {
        auto it = m_itemNameOverrides.find({args.Short(1), args.Short(2)});
        if (it != m_itemNameOverrides.end()) {
            BSTR* out = args.Out(0);
            if (out) {
                SysFreeString(*out);
                *out = it->second.first ? SysAllocString(FromAnsi(it->second.second).c_str()) : nullptr;
            }
            VariantClear(result);
            SetBool(result, it->second.first);
        }
    }
    auto it = m_overrides.find(op.name);
    if (it == m_overrides.end() || op.result == EArg::None)
        return;
    VARIANT given;
    VariantInit(&given);
    if (it->second.isText) {
        SetText(&given, FromAnsi(it->second.text));
    } else {
        given.vt = VT_I4;
        given.lVal = it->second.value;
    }
    VARTYPE vt = op.result == EArg::Text    ? VT_BSTR
                 : op.result == EArg::Bool  ? VT_BOOL
                 : op.result == EArg::Short ? VT_I2
                                            : VT_I4;
    VARIANT converted;
    VariantInit(&converted);
    if (SUCCEEDED(VariantChangeType(&converted, &given, 0, vt))) {
        VariantClear(result);
        *result = converted;
    }
    VariantClear(&given);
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
        HRESULT hr = Activate(pActiveSite ? pActiveSite : m_site.Get(), hwndParent, lprcPosRect);
        if (SUCCEEDED(hr) && iVerb != OLEIVERB_INPLACEACTIVATE)
            ShowWindow(m_hwnd, SW_SHOW);
        return hr;
    }
    case OLEIVERB_HIDE:
        if (m_hwnd)
            ShowWindow(m_hwnd, SW_HIDE);
        return S_OK;
    default:
        return OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT CControlBase::Activate(IOleClientSite* site, HWND parentGiven, LPCRECT rectGiven) {
    if (m_hwnd)
        return S_OK;
    HWND parent = parentGiven;
    RECT pos = {0, 0, 100, 100};
    if (rectGiven)
        pos = *rectGiven;
    CComRef<IOleInPlaceSite> inPlace;
    if (site && SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, inPlace.OutVoid()))) {
        if (inPlace->CanInPlaceActivate() != S_OK)
            return E_FAIL;
        inPlace->OnInPlaceActivate();
        HWND siteWindow = nullptr;
        if (SUCCEEDED(inPlace->GetWindow(&siteWindow)) && siteWindow)
            parent = siteWindow;
        CComRef<IOleInPlaceFrame> frame;
        CComRef<IOleInPlaceUIWindow> doc;
        RECT clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        if (SUCCEEDED(inPlace->GetWindowContext(frame.Out(), doc.Out(), &pos, &clip, &info)) && rectGiven)
            pos = *rectGiven;
    }
    if (!parent || !RegisterWindowClass(WindowProc)) {
        if (inPlace)
            inPlace->OnInPlaceDeactivate();
        return E_FAIL;
    }
    m_hwnd = CreateWindowExW(0, kWindowClass, m_kindName, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left, pos.top,
                             pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, g_instance, this);
    if (!m_hwnd) {
        if (inPlace)
            inPlace->OnInPlaceDeactivate();
        return E_FAIL;
    }
    m_inPlaceSite = std::move(inPlace);
    return S_OK;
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
    *phwnd = m_hwnd;
    return m_hwnd ? S_OK : E_FAIL;
}

STDMETHODIMP CControlBase::InPlaceDeactivate() {
    // The window may already be gone with its parent; the site is let go all the same.
    DestroyControlWindow();
    if (CComRef<IOleInPlaceSite> site = std::move(m_inPlaceSite))
        site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP CControlBase::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    if (!lprcPosRect)
        return E_POINTER;
    if (m_hwnd)
        MoveWindow(m_hwnd, lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
                   lprcPosRect->bottom - lprcPosRect->top, TRUE);
    return S_OK;
}

void CControlBase::DestroyControlWindow() {
    if (!m_hwnd)
        return;
    HWND hwnd = m_hwnd;
    UINT running = m_timerMs;
    StopTimer();
    DestroyWindow(hwnd); // WM_NCDESTROY clears m_hwnd
    m_hwnd = nullptr;
    if (running)
        StartTimer(running); // a pending attempt goes on without the window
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
    if (!IsEqualIID(riid, m_events))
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
    *pGUID = m_events;
    return S_OK;
}

// --- events ---

void CControlBase::FireEvent(DISPID id, DISPPARAMS* params, const std::string& line) {
    Journal(line);
    CComRef<CControlBase> keep(this);
    for (const CComRef<IDispatch>& sink : m_point.Sinks())
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
}

void CControlBase::FireStatusChanged(long code, long parameter) {
    VARIANT args[2];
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

// --- window ---

std::string CControlBase::Prefix() const {
    return ToAnsi(m_kindName) + "#" + std::to_string(m_serial);
}

void CControlBase::Invalidate() {
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

void CControlBase::StartTimer(UINT milliseconds) {
    m_timerMs = milliseconds;
    if (m_hwnd) {
        SetTimer(m_hwnd, kTimerId, milliseconds, nullptr);
        return;
    }
    if (m_threadTimer)
        return;
    m_threadTimer = SetTimer(nullptr, 0, milliseconds, ThreadTimerProc);
    if (m_threadTimer)
        ThreadTimers()[m_threadTimer] = this;
}

void CControlBase::StopTimer() {
    m_timerMs = 0;
    if (m_hwnd)
        KillTimer(m_hwnd, kTimerId);
    if (m_threadTimer) {
        KillTimer(nullptr, m_threadTimer);
        ThreadTimers().erase(m_threadTimer);
        m_threadTimer = 0;
    }
}

void CALLBACK CControlBase::ThreadTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = ThreadTimers().find(id);
    if (it == ThreadTimers().end()) {
        KillTimer(nullptr, id);
        return;
    }
    CComRef<CControlBase> keep(it->second);
    keep->OnTimer();
}

LRESULT CALLBACK CControlBase::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CControlBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        self = static_cast<CControlBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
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
            self->Paint(dc, client);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1; // Paint fills everything
    case WM_LBUTTONDOWN:
        if (self) {
            SetFocus(hwnd);
            self->OnClick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (self) {
            CComRef<CControlBase> keep(self);
            self->FireDblClick();
            return 0;
        }
        break;
    case WM_TIMER:
        if (self && wParam == kTimerId) {
            CComRef<CControlBase> keep(self);
            self->OnTimer();
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (self) {
            CComRef<CControlBase> keep(self);
            self->OnKey(static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return self ? self->DialogCode() : DLGC_WANTARROWS;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CControlBase::DialogOwner() const {
    if (m_hwnd)
        return GetAncestor(m_hwnd, GA_ROOT);
    return GetActiveWindow();
}

// --- dialogs ---

bool CControlBase::AskOpenFile(const wchar_t* title, std::wstring* path) {
    bool cancel = false;
    std::wstring answer;
    if (AnswerDialog("Open", &cancel, &answer)) {
        Journal(Prefix() + " [Open] " + (cancel ? std::string("cancel") : Quote(answer)));
        if (!cancel)
            *path = answer;
        return !cancel;
    }
    bool ok = ShowFileDialog(DialogOwner(), title, false, L"", path);
    Journal(Prefix() + " [Open] " + (ok ? Quote(*path) : std::string("cancel")));
    return ok;
}

bool CControlBase::AskSaveFile(const wchar_t* title, const std::wstring& suggested, std::wstring* path) {
    bool cancel = false;
    std::wstring answer;
    if (AnswerDialog("Save", &cancel, &answer)) {
        Journal(Prefix() + " [Save] " + (cancel ? std::string("cancel") : Quote(answer)));
        if (!cancel)
            *path = answer;
        return !cancel;
    }
    bool ok = ShowFileDialog(DialogOwner(), title, true, suggested, path);
    Journal(Prefix() + " [Save] " + (ok ? Quote(*path) : std::string("cancel")));
    return ok;
}

bool CControlBase::AskPowerOn(SPowerOnFields* fields) {
    bool cancel = false;
    std::wstring answer;
    bool answered = AnswerDialog("PowerOn", &cancel, &answer);
    if (answered && !cancel) {
        std::vector<std::wstring> parts;
        for (size_t start = 0;;) {
            size_t comma = answer.find(L',', start);
            parts.push_back(answer.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
            if (comma == std::wstring::npos)
                break;
            start = comma + 1;
        }
        fields->host = parts[0];
        fields->mac = parts.size() > 1 ? parts[1] : std::wstring();
        if (parts.size() > 2)
            fields->broadcast = parts[2];
        if (parts.size() > 3)
            fields->port = parts[3];
    } else if (!answered) {
        cancel = !ShowPowerOnDialog(DialogOwner(), fields);
    }
    Journal(Prefix() + " [PowerOn] " + (cancel ? std::string("cancel") : Quote(fields->host + L"," + fields->mac)));
    return !cancel;
}

bool CControlBase::AskConnect(std::wstring* host, std::wstring* password) {
    bool cancel = false;
    std::wstring answer;
    bool answered = AnswerDialog("Connect", &cancel, &answer);
    if (answered && !cancel) {
        size_t comma = answer.find(L',');
        *host = answer.substr(0, comma);
        *password = comma == std::wstring::npos ? std::wstring() : answer.substr(comma + 1);
        cancel = host->empty();
    } else if (!answered) {
        cancel = !ShowConnectDialog(DialogOwner(), host, password);
    }
    Journal(Prefix() + " [Connect] " + (cancel ? std::string("cancel") : Quote(*host)));
    return !cancel;
}

bool CControlBase::AskPassword(const std::wstring& host, std::wstring* password) {
    bool cancel = false;
    std::wstring answer;
    bool answered = AnswerDialog("Password", &cancel, &answer);
    if (answered && !cancel)
        *password = answer;
    else if (!answered)
        cancel = !ShowPasswordDialog(DialogOwner(), host, password);
    Journal(Prefix() + " [Password] " + (cancel ? "cancel" : "OK"));
    return !cancel;
}

bool CControlBase::PowerOn(const std::wstring& host) {
    SPowerOnFields fields;
    fields.host = host;
    fields.mac = RecallMac(host);
    fields.broadcast = kDefaultWakeAddress;
    fields.port = std::to_wstring(kDefaultWakePort);
    if (!AskPowerOn(&fields))
        return false;
    std::wstring error;
    if (!SendWakeOnLan(fields, &error)) {
        ShowMessage(error);
        return false;
    }
    RememberMac(fields.host, fields.mac);
    return true;
}

void CControlBase::ShowMessage(const std::wstring& text) {
    bool cancel = false;
    std::wstring answer;
    if (AnswerDialog("Message", &cancel, &answer)) {
        Journal(Prefix() + " [Message] " + (cancel ? "cancel" : "OK"));
        return;
    }
    MessageBoxW(DialogOwner(), text.c_str(), L"Nerix", MB_OK | MB_ICONINFORMATION);
    Journal(Prefix() + " [Message] OK");
}

} // namespace nxocx

namespace nxocx {
void UnregisterControlWindowClass() {
    UnregisterClassW(kWindowClass, g_instance);
}
} // namespace nxocx
