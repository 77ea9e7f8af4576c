/*
 * Brings the control's window up inside its OLE host. It asks the in-place site for consent, takes
 * the site's window as parent and its rectangle unless one was given, and creates the window. It
 * keeps the site only on success, so Deactivate can tell it the control has left.
 */
#include "component/InPlaceActivation.h"

#include <utility>

namespace nxocx {

HRESULT CInPlaceActivation::Activate(IOleClientSite* site, HWND parentGiven, LPCRECT rectGiven, const wchar_t* title) {
    if (m_window->Handle())
        return S_OK;
    HWND parent = parentGiven;
    RECT pos = {0, 0, 100, 100};
    if (rectGiven)
        pos = *rectGiven;
    CComRef<IOleInPlaceSite> inPlace;
    // With no site, or a site without IOleInPlaceSite, the window goes in parentGiven at
    // rectGiven, or else at 0,0–100,100.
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
    // On failure the site, told of activation above, is told of deactivation, and m_inPlaceSite
    // stays empty.
    if (!parent || !m_window->Create(parent, pos, title)) {
        if (inPlace)
            inPlace->OnInPlaceDeactivate();
        return E_FAIL;
    }
    m_inPlaceSite = std::move(inPlace);
    return S_OK;
}

void CInPlaceActivation::Deactivate() {
    m_window->Destroy();
    // Moving the site out first means a second Deactivate finds it empty and does not notify the
    // site twice.
    if (CComRef<IOleInPlaceSite> site = std::move(m_inPlaceSite))
        site->OnInPlaceDeactivate();
}

} // namespace nxocx
