// Base of the component's controls: the COM object itself (identity, in-place activation,
// extent, class information), its dispatch through the control's table, its events, and the
// test-hook entry points. The table, the connection point, the window and the dialogs have
// files of their own.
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
#include "component/ConnectionPoint.h"
#include "component/ControlWindow.h"
#include "component/Dialogs.h"
#include "component/DispatchTable.h"
#include "component/HookedDialogs.h"
#include "component/InPlaceActivation.h"
#include "component/Overrides.h"
#include "component/Runtime.h"

namespace nxocx {

// One object carries every interface through multiple inheritance, and QueryInterface hands out
// its IDispatch pointer as the IUnknown identity. A derived control supplies its kind, CLSID,
// events IID, kind name, operation table and painting.
class CControlBase : public IDispatch,
                     public IOleObject,
                     public IOleInPlaceObject,
                     public IConnectionPointContainer,
                     public IProvideClassInfo2,
                     public IControlWindowOwner {
public:
    // The operation table and kind name are kept as pointers, so both must outlive the control.
    CControlBase(int kind, const CLSID& clsid, const IID& events, const wchar_t* kindName,
                 const std::vector<COperation>* operations);
    virtual ~CControlBase();

    int Kind() const { return m_kind; }
    int Serial() const { return m_serial; }
    HWND Window() const { return m_window.Handle(); }
    const IID& EventsIid() const { return m_point.Events(); }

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
    // Host names are accepted and ignored.
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD dwSaveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                        LPCRECT lprcPosRect) override;
    // OLE_S_USEREG tells the host to take the verbs and the user type from the registry.
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    // View advise sinks are refused; events go only through the connection point.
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
    void SetOverride(const std::string& operation, const COverride& value) { m_overrides.Set(operation, value); }
    // Stored in the same COverrides that Invoke applies after every handler.
    void SetItemNameOverride(short row, short column, bool found, const std::string& name) {
        m_overrides.SetItemName(row, column, found, name);
    }
    void ClearOverrides() { m_overrides.Clear(); }
    // For the hooks: a copy of the remote screen (0x00RRGGBB, top-down) and the operating
    // window, where the control has them.
    virtual bool CopyScreen(std::vector<uint32_t>*, int*, int*) { return false; }
    // The base control has no operating window and returns null; derived controls that have one
    // override this.
    virtual HWND RemoteWindow() const { return nullptr; }
    // Initial-state defaults (full screen, auto-scroll); the others become overrides.
    virtual bool ApplyStateDefault(const std::string&, long) { return false; }

protected:
    // IControlWindowOwner: Paint is the derived control's; a double click fires DblClick.
    void OnDblClick() override { FireDblClick(); }

    // Helpers for the derived controls.
    std::string Prefix() const; // "Viewer#1"
    void Invalidate() { m_window.Invalidate(); }
    void StartTimer(UINT milliseconds) { m_window.StartTimer(milliseconds); }
    void StopTimer() { m_window.StopTimer(); }
    HWND DialogOwner() const;
    // The control's questions (HookedDialogs.h) under its prefix and owner.
    bool AskOpenFile(const wchar_t* title, std::wstring* path) {
        // Each question goes out under the control's prefix and dialog owner, so the hooked
        // dialogs can tell which control asked.
        return nxocx::AskOpenFile(Prefix(), DialogOwner(), title, path);
    }
    bool AskSaveFile(const wchar_t* title, const std::wstring& suggested, std::wstring* path) {
        return nxocx::AskSaveFile(Prefix(), DialogOwner(), title, suggested, path);
    }
    bool AskPowerOn(SPowerOnFields* fields) { return nxocx::AskPowerOn(Prefix(), DialogOwner(), fields); }
    bool AskConnect(std::wstring* host, std::wstring* password) {
        return nxocx::AskConnect(Prefix(), DialogOwner(), host, password);
    }
    bool AskPassword(const std::wstring& host, std::wstring* password) {
        return nxocx::AskPassword(Prefix(), DialogOwner(), host, password);
    }
    bool PowerOn(const std::wstring& host) { return PowerOnHost(Prefix(), DialogOwner(), host); }
    void ShowMessage(const std::wstring& text) { ShowControlMessage(Prefix(), DialogOwner(), text); }
    // VARIANT booleans use VARIANT_TRUE (-1), not 1.
    static void SetBool(VARIANT* v, bool value) {
        v->vt = VT_BOOL;
        v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    static void SetText(VARIANT* v, const std::wstring& text) {
        v->vt = VT_BSTR;
        // Built with the string's length, so embedded nulls are kept. The VARIANT owns the BSTR,
        // which Invoke passes to the caller or clears.
        v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    static void SetShort(VARIANT* v, short value) {
        v->vt = VT_I2;
        v->iVal = value;
    }

    const wchar_t* m_kindName;

private:
    void FireEvent(DISPID id, DISPPARAMS* params, const std::string& line);

    // Starts at 1, so the creator owns the first reference without calling AddRef.
    LONG m_refs = 1;
    int m_kind;
    int m_serial;
    CLSID m_clsid;
    const std::vector<COperation>* m_operations;
    CConnectionPoint m_point;
    // Constructed with this control as owner and as the IDispatch it reports.
    CControlWindow m_window;
    CComRef<IOleClientSite> m_site;
    // Declared after m_window, so the window already exists when the activation is handed its
    // address during construction.
    CInPlaceActivation m_activation;
    // 3000 × 2600 HIMETRIC is 30 × 26 mm, the extent until a host calls SetExtent.
    SIZEL m_extent = {3000, 2600}; // HIMETRIC
    COverrides m_overrides;
};

} // namespace nxocx
