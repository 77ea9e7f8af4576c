// The component's two controls, made by class id.
#pragma once
#include <windows.h>

namespace nxocx {

// A new control of the class (reference count 1), or null for an unknown class.
IDispatch* CreateControl(const CLSID& clsid);
// Each control's own maker, beside its class.
IDispatch* CreateViewer();
IDispatch* CreateList();

} // namespace nxocx
