// Base of the component's controls: COM identity, dispatch by table, in-place activation,
// the control's child window, the event connection point and the test-hook entry points.
#pragma once
#include <windows.h>
// (after windows.h)
#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/Dispatch.h" // CComRef (header only)
#include "component/Dialogs.h"
#include "component/Runtime.h"

namespace nxocx {

// Argument and result kinds of the dispatch table.
enum class EArg { None, Text, Bool, Short, Long, OutText };

struct COperation {
    DISPID id;
    const char* name;
    bool property; // a property get: journalled without parentheses
    EArg result;
    std::vector<EArg> args; // in call order
};

// The coerced arguments of one call, in call order.
class CCallArgs {
public:
    std::wstring Text(size_t i) const;
    bool Bool(size_t i) const { return m_values[i].boolVal != VARIANT_FALSE; }
    short Short(size_t i) const { return m_values[i].iVal; }
    long Long(size_t i) const { return m_values[i].lVal; }
    BSTR* Out(size_t i) const { return m_outs[i]; }
    size_t Count() const { return m_values.size(); }

    ~CCallArgs();
    CCallArgs() = default;
    CCallArgs(const CCallArgs&) = delete;
    CCallArgs& operator=(const CCallArgs&) = delete;

private:
    friend class CControlBase;
    std::vector<VARIANT> m_values;
    std::vector<BSTR*> m_outs;
};

class CControlBase;

// The connection point of the control's event interface; its reference count is the control's.
class CConnectionPoint final : public IConnectionPoint {
public:
    explicit CConnectionPoint(CControlBase* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* piid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

    std::vector<CComRef<IDispatch>> Sinks() const;
    void Clear() { m_sinks.clear(); }

private:
    CControlBase* m_owner;
    std::vector<std::pair<DWORD, CComRef<IDispatch>>> m_sinks;
    DWORD m_nextCookie = 1;
};

class CControlBase : public IDispatch,
                     public IOleObject,
                     public IOleInPlaceObject,
                     public IConnectionPointContainer,
                     public IProvideClassInfo2 {
public:
    CControlBase(int kind, const CLSID& clsid, const IID& events, const wchar_t* kindName,
                 const std::vector<COperation>* operations);
    virtual ~CControlBase();

    int Kind() const { return m_kind; }
    int Serial() const { return m_serial; }
    HWND Window() const { return m_hwnd; }
    const IID& EventsIid() const { return m_events; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override;
    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pClientSite) override;
    STDMETHODIMP GetClientSite(IOleClientSite** ppClientSite) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD dwSaveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                        LPCRECT lprcPosRect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP Unadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    // IOleWindow / IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;
    STDMETHODIMP GetGUID(DWORD dwGuidKind, GUID* pGUID) override;

    // Events, also reached by the hooks.
    void FireStatusChanged(long code, long parameter);
    void FireDblClick();
    // Finishes the pending attempts at once (hook), as the timer does.
    virtual void CompletePending() {}

    // Hook overrides.
    void SetOverride(const std::string& operation, const COverride& value) { m_overrides[operation] = value; }
    void SetItemNameOverride(short row, short column, bool found, const std::string& name);
    void ClearOverrides();
    // For the hooks: a copy of the remote screen (0x00RRGGBB, top-down) and the operating
    // window, where the control has them.
    virtual bool CopyScreen(std::vector<uint32_t>*, int*, int*) { return false; }
    virtual HWND RemoteWindow() const { return nullptr; }
    // Initial-state defaults (full screen, auto-scroll); the others become overrides.
    virtual bool ApplyStateDefault(const std::string&, long) { return false; }

protected:
    // One dispatch operation, arguments coerced; result preset to VT_EMPTY.
    virtual void Execute(const COperation& op, const CCallArgs& args, VARIANT* result) = 0;
    virtual void Paint(HDC dc, const RECT& client) = 0;
    virtual void OnClick(int, int) {}
    virtual void OnKey(UINT) {}
    virtual void OnTimer() {}
    // What the control's window answers to WM_GETDLGCODE (the keys it keeps from the dialog).
    virtual UINT DialogCode() const { return DLGC_WANTARROWS; }

    // Helpers for the derived controls.
    std::string Prefix() const; // "Viewer#1"
    void Invalidate();
    void StartTimer(UINT milliseconds);
    void StopTimer();
    HWND DialogOwner() const;
    // The control's dialogs, answered by the hooks or shown. Each returns false on Cancel.
    bool AskOpenFile(const wchar_t* title, std::wstring* path);
    bool AskSaveFile(const wchar_t* title, const std::wstring& suggested, std::wstring* path);
    // Hook answers: PowerOn "host,MAC[,address[,port]]", Connect "host,password", Password the
    // password itself.
    bool AskPowerOn(SPowerOnFields* fields);
    bool AskConnect(std::wstring* host, std::wstring* password);
    bool AskPassword(const std::wstring& host, std::wstring* password);
    // Remote power-on of a host: its dialog (MAC pre-filled with the one remembered), then the
    // magic packet; a failure is told in a message.
    bool PowerOn(const std::wstring& host);
    void ShowMessage(const std::wstring& text);
    static void SetBool(VARIANT* v, bool value) {
        v->vt = VT_BOOL;
        v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    static void SetText(VARIANT* v, const std::wstring& text) {
        v->vt = VT_BSTR;
        v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    static void SetShort(VARIANT* v, short value) {
        v->vt = VT_I2;
        v->iVal = value;
    }

    const wchar_t* m_kindName;
    std::map<std::pair<short, short>, std::pair<bool, std::string>> m_itemNameOverrides;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void CALLBACK ThreadTimerProc(HWND, UINT, UINT_PTR id, DWORD);
    HRESULT Activate(IOleClientSite* site, HWND parentGiven, LPCRECT rectGiven);
    void DestroyControlWindow();
    void FireEvent(DISPID id, DISPPARAMS* params, const std::string& line);
    void ApplyOverride(const COperation& op, const CCallArgs& args, VARIANT* result);
    HRESULT CoerceArgs(const COperation& op, DISPPARAMS* params, CCallArgs* args, UINT* argErr);
    std::string FormatCall(const COperation& op, const CCallArgs& args) const;

    LONG m_refs = 1;
    int m_kind;
    int m_serial;
    CLSID m_clsid;
    IID m_events;
    const std::vector<COperation>* m_operations;
    CConnectionPoint m_point;
    CComRef<IOleClientSite> m_site;
    CComRef<IOleInPlaceSite> m_inPlaceSite;
    HWND m_hwnd = nullptr;
    SIZEL m_extent = {3000, 2600}; // HIMETRIC
    UINT_PTR m_threadTimer = 0;    // timer of the thread while the control has no window
    UINT m_timerMs = 0;            // period of the running timer, 0 when none
    std::map<std::string, COverride> m_overrides;
};

} // namespace nxocx

namespace nxocx {
extern const wchar_t kWindowClass[];
// At module unload: the window class of the controls' windows.
void UnregisterControlWindowClass();
} // namespace nxocx
