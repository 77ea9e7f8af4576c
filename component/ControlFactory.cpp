/*
 * Makes a control by class id: the viewer or the list, and null for any other id.
 */
#include "component/ControlFactory.h"

#include "component/NerixIds.h"

namespace nxocx {

IDispatch* CreateControl(const CLSID& clsid) {
    if (IsEqualCLSID(clsid, CLSID_NerixViewer))
        return CreateViewer();
    if (IsEqualCLSID(clsid, CLSID_NerixList))
        return CreateList();
    return nullptr;
}

} // namespace nxocx
