// The connection point of a control's event interface: the sinks the host advised, and the
// firing of an event to each. Its reference count is the control's.
#pragma once
#include <windows.h>
// (after windows.h)
#include <ocidl.h>

#include <utility>
#include <vector>

#include "framework/Dispatch.h" // CComRef (header only)

namespace nxocx {

class CConnectionPoint final : public IConnectionPoint {
public:
    CConnectionPoint(IConnectionPointContainer* owner, const IID& events) : m_owner(owner), m_events(events) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* piid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

    const IID& Events() const { return m_events; }
    // Calls each sink advised now; a sink may unadvise meanwhile.
    void Fire(DISPID id, DISPPARAMS* params) const;
    void Clear() { m_sinks.clear(); }

private:
    IConnectionPointContainer* m_owner;
    IID m_events;
    std::vector<std::pair<DWORD, CComRef<IDispatch>>> m_sinks;
    DWORD m_nextCookie = 1;
};

} // namespace nxocx
