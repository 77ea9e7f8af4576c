// In-place activation of a control in its host: the site's consent and window context, the
// control's window made in the site's window, and the site told when the control leaves.
#pragma once
#include <windows.h>
// (after windows.h)
#include <ole2.h>

#include "component/ControlWindow.h"
#include "framework/Dispatch.h" // CComRef (header only)

namespace nxocx {

class CInPlaceActivation {
public:
    explicit CInPlaceActivation(CControlWindow* window) : m_window(window) {}

    // Makes the window in the site's window (or the parent given) at the rectangle given, else
    // the site's; S_OK at once when the window is there already.
    HRESULT Activate(IOleClientSite* site, HWND parentGiven, LPCRECT rectGiven, const wchar_t* title);
    // The window goes (it may already be gone with its parent); the site is let go all the same.
    void Deactivate();

private:
    CControlWindow* m_window;
    CComRef<IOleInPlaceSite> m_inPlaceSite;
};

} // namespace nxocx
