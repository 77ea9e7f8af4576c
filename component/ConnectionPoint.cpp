/*
 * Keeps the sinks a host advises on one event interface of a control and calls them when the
 * control fires. Advise takes a sink that answers for the event interface or, failing that,
 * IDispatch, and files it under a rising cookie; Unadvise removes it by that cookie. The point has
 * no reference count of its own: AddRef and Release forward to the owning container, so holding
 * the point keeps the control alive. Fire reaches each sink through IDispatch::Invoke as a method
 * call.
 */
#include "component/ConnectionPoint.h"

#include <olectl.h>

namespace nxocx {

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
    *piid = m_events;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = m_owner;
    m_owner->AddRef();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    CComRef<IDispatch> sink;
    if (FAILED(pUnkSink->QueryInterface(m_events, sink.OutVoid())) &&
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

void CConnectionPoint::Fire(DISPID id, DISPPARAMS* params) const {
    std::vector<CComRef<IDispatch>> sinks; // a copy: the list may change under the calls
    for (const auto& entry : m_sinks)
        sinks.push_back(entry.second);
    for (const CComRef<IDispatch>& sink : sinks)
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
}

} // namespace nxocx
