// Hosting ActiveX controls in a plain window: one site object per control (client site, in-place
// site and frame, event sink), and a container per hosting window that creates the class-id
// controls of a dialog template.
//
// Module lifetime: the first successful creation pins the module that implements the control,
// so an in-process component stays loaded for the rest of the process (as after the last control
// is gone a new one is created cheaply, and no code of it is unloaded under a live pointer).
#pragma once
#include <windows.h>
// (after windows.h)
#include <ocidl.h>
#include <oleidl.h>

#include <memory>
#include <vector>

#include "framework/DialogTemplate.h"
#include "framework/Dispatch.h"

// Receives the events of hosted controls: the site's control id, the event's dispatch id and its
// arguments as the control passed them (rgvarg holds the last argument first). Called on the
// control's thread, possibly from inside a call into the control.
class IControlEventTarget {
public:
    virtual void OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) = 0;

protected:
    ~IControlEventTarget() = default;
};

class CControlSite;

// Closes the site (deactivates and releases the control) and drops the owner's reference.
struct CControlSiteCloser {
    void operator()(CControlSite* site) const;
};
using CControlSitePtr = std::unique_ptr<CControlSite, CControlSiteCloser>;

class CControlSite {
public:
    // Creates the control of `clsid` (in-process server) as a child of `parent` at `rect`
    // (pixels, parent client coordinates), in-place active, with window identifier `controlId`;
    // `style` WS_VISIBLE shows it, WS_DISABLED disables it. Events go to `target` (may be null).
    // The events are those of the control's default source interface (IProvideClassInfo2), or
    // `events` for a control that does not name one. Returns null on failure, with *result (if
    // given) the failing HRESULT and nothing left behind.
    static CControlSitePtr Create(HWND parent, REFCLSID clsid, UINT controlId, const RECT& rect, DWORD style,
                                  IControlEventTarget* target, HRESULT* result = nullptr, REFIID events = IID_NULL);

    UINT GetControlId() const { return m_controlId; }
    HWND GetControlWindow() const { return m_controlWindow; }
    IDispatch* GetDispatch() const { return m_dispatch.Get(); } // borrowed; null after Close
    const CLSID& GetClassId() const { return m_clsid; }
    // Moves the control (pixels, parent client coordinates).
    void Move(const RECT& rect);
    // Unadvise, deactivate, close and release the control. Idempotent.
    void Close();

    ULONG AddRef();
    ULONG Release();

private:
    CControlSite(HWND parent, REFCLSID clsid, UINT controlId, const RECT& rect, IControlEventTarget* target);
    ~CControlSite();
    HRESULT Activate(DWORD style);
    HRESULT AdviseEvents();

    // One helper per interface; all share the site's reference count.
    struct CClientSite : IOleClientSite {
        CControlSite* m_owner = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
        STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override;
        STDMETHODIMP GetContainer(IOleContainer** ppContainer) override;
        STDMETHODIMP ShowObject() override { return S_OK; }
        STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
        STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    };
    struct CInPlaceSite : IOleInPlaceSite {
        CControlSite* m_owner = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetWindow(HWND* phwnd) override;
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnUIActivate() override { return S_OK; }
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                      LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
        STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
        STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
        STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
        STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
        STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
        STDMETHODIMP OnPosRectChange(LPCRECT lprcPosRect) override;
    };
    struct CInPlaceFrame : IOleInPlaceFrame {
        CControlSite* m_owner = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetWindow(HWND* phwnd) override;
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
        STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
        STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
        STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
        STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
        STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
        STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
        STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
        STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    };
    struct CEventSink : IDispatch {
        CControlSite* m_owner = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excep, UINT* argErr) override;
    };
    HRESULT QueryInterface(REFIID riid, void** ppv);

    LONG m_refs = 1;
    HWND m_parent;
    CLSID m_clsid;
    IID m_eventsIid = IID_NULL;
    IID m_callerEventsIid = IID_NULL; // what the caller says, for a control that does not
    UINT m_controlId;
    RECT m_rect;
    IControlEventTarget* m_target;
    CClientSite m_clientSite;
    CInPlaceSite m_inPlaceSite;
    CInPlaceFrame m_frame;
    CEventSink m_sink;
    CComRef<IOleObject> m_object;
    CComRef<IDispatch> m_dispatch;
    CComRef<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    HWND m_controlWindow = nullptr;
    bool m_clientSiteSet = false;
};

// The hosted controls of one window.
class COleControlContainer {
public:
    COleControlContainer(HWND host, IControlEventTarget* target) : m_host(host), m_target(target) {}
    ~COleControlContainer() { DestroyAll(); }
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    // One control at a pixel rectangle. Null on failure (*result: why).
    CControlSite* CreateControl(REFCLSID clsid, UINT controlId, const RECT& rect, DWORD style,
                                HRESULT* result = nullptr);
    // The class-id controls split off a template: dialog units mapped with MapDialogRect on the
    // host (which must be a dialog; otherwise they are taken as pixels). All or nothing: on a
    // failure the controls created by this call are destroyed again and the HRESULT returned.
    HRESULT CreateControls(const std::vector<CDialogClassIdControl>& controls);
    CControlSite* Find(UINT controlId) const;
    const std::vector<CControlSitePtr>& Sites() const { return m_sites; }
    // Closes and releases every site, last created first.
    void DestroyAll();

private:
    HWND m_host;
    IControlEventTarget* m_target;
    std::vector<CControlSitePtr> m_sites;
};
