// Identifiers of the Nerix.ocx controls: class ids, event interface ids, dispatch ids.
// Shared by the component and by the programs that host its controls. Header only.
#pragma once

// Braced text forms, for dialog templates (control class) and registry values.
#define NERIX_CLSID_VIEWER_TEXT "{E31218E8-3478-4F62-9EF1-EECDB846D846}"
#define NERIX_CLSID_LIST_TEXT "{FC8F4337-C6DA-4B61-AC5B-D66F49A69830}"
#define NERIX_CLSID_THIRD_TEXT "{C0DDADC8-9E9F-4405-B5E6-44D56AA101DF}"
#define NERIX_DIID_VIEWER_EVENTS_TEXT "{F52E8C2D-366A-4E85-881C-024D7B019E99}"
#define NERIX_DIID_LIST_EVENTS_TEXT "{99E10F4B-45EB-46AC-98D7-0A8CEDA9465A}"

#define NERIX_PROGID_VIEWER "Nerix.Viewer.1"
#define NERIX_PROGID_LIST "Nerix.List.1"

#ifndef RC_INVOKED // resource scripts take the text forms only
#include <windows.h>

// Viewer control.
inline constexpr GUID CLSID_NerixViewer = {
    0xE31218E8, 0x3478, 0x4F62, {0x9E, 0xF1, 0xEE, 0xCD, 0xB8, 0x46, 0xD8, 0x46}};
// List control.
inline constexpr GUID CLSID_NerixList = {0xFC8F4337, 0xC6DA, 0x4B61, {0xAC, 0x5B, 0xD6, 0x6F, 0x49, 0xA6, 0x98, 0x30}};
// Third control kind of the component: named only, not implemented.
inline constexpr GUID CLSID_NerixThird = {0xC0DDADC8, 0x9E9F, 0x4405, {0xB5, 0xE6, 0x44, 0xD5, 0x6A, 0xA1, 0x01, 0xDF}};
// Event (source) dispatch interfaces.
inline constexpr GUID DIID_NerixViewerEvents = {
    0xF52E8C2D, 0x366A, 0x4E85, {0x88, 0x1C, 0x02, 0x4D, 0x7B, 0x01, 0x9E, 0x99}};
inline constexpr GUID DIID_NerixListEvents = {
    0x99E10F4B, 0x45EB, 0x46AC, {0x98, 0x5B, 0x0A, 0x8C, 0xED, 0xA9, 0x46, 0x5A}};

// Event dispatch ids (both controls). The double click is the stock DISPID_DBLCLICK (-601).
enum : DISPID { NXEVENT_STATUSCHANGED = 1 };

// Viewer control dispatch ids.
enum : DISPID {
    NXVIEWER_REMOTENAME = 1,        // property get -> BSTR
    NXVIEWER_OPENCONNECTION = 5,    // (BSTR host, BSTR password, BSTR quality, VARIANT_BOOL stream) -> VARIANT_BOOL
    NXVIEWER_CONNECT = 6,           // (VARIANT_BOOL prompt) -> VARIANT_BOOL
    NXVIEWER_DISCONNECT = 7,        // ()
    NXVIEWER_SHOWINFORMATION = 8,   // ()
    NXVIEWER_DOUBLECLICKACTION = 9, // () -> VARIANT_BOOL
    NXVIEWER_INITIALIZE = 10,       // (VARIANT_BOOL) -> VARIANT_BOOL
    NXVIEWER_SAVECONNECTION = 13,   // (BSTR file, VARIANT_BOOL) -> VARIANT_BOOL
    NXVIEWER_REMOTEPOWERON = 17,    // () -> VARIANT_BOOL
};

// Viewer StatusChanged codes.
enum : long { NXVIEWER_CONNECTED = 0x8000, NXVIEWER_DISCONNECTED = 0x8001, NXVIEWER_ENDED = 0x8002 };

// List control dispatch ids. An item position is two VT_I2 values: the item's index in list
// order, from 0, then a second value the control does not use (it reports 0 there); a negative
// index (the shell's -1, -1) is the current item. The index stays when the grid of tiles
// reflows and moves down by one when an item before it is deleted.
enum : DISPID {
    NXLIST_ITEMNAME = 1,           // property get -> BSTR
    NXLIST_DISCONNECTED = 4,       // property get -> VARIANT_BOOL
    NXLIST_CONNECTALL = 7,         // ()
    NXLIST_CONNECT = 8,            // (VARIANT_BOOL, short, short) -> VARIANT_BOOL
    NXLIST_DISCONNECT = 11,        // (short, short)
    NXLIST_DISCONNECTALL = 12,     // ()
    NXLIST_DELETEITEM = 13,        // (short, short)
    NXLIST_DELETEALL = 14,         // ()
    NXLIST_SHOWINFORMATION = 15,   // (short, short)
    NXLIST_REMOTECONTROL = 16,     // (short, short) -> VARIANT_BOOL
    NXLIST_SETAUTOSCROLL = 24,     // (VARIANT_BOOL) -> VARIANT_BOOL
    NXLIST_SETTOOLBARSHOWN = 25,   // (VARIANT_BOOL) -> VARIANT_BOOL
    NXLIST_SETINITIALFLAG = 26,    // (VARIANT_BOOL) -> VARIANT_BOOL
    NXLIST_SAVEITEM = 27,          // (BSTR file, VARIANT_BOOL, short, short) -> VARIANT_BOOL
    NXLIST_SAVEALL = 28,           // (BSTR file, VARIANT_BOOL) -> VARIANT_BOOL
    NXLIST_OPENLIST = 29,          // (BSTR file, VARIANT_BOOL) -> VARIANT_BOOL
    NXLIST_GETAUTOSCROLL = 31,     // () -> VARIANT_BOOL
    NXLIST_GETITEMNAME = 34,       // (BSTR* out, short, short) -> VARIANT_BOOL
    NXLIST_GETITEMCOUNT = 35,      // () -> short
    NXLIST_GETCONNECTEDCOUNT = 36, // () -> short
    NXLIST_SETFULLSCREEN = 37,     // (VARIANT_BOOL) -> VARIANT_BOOL
    NXLIST_GETFULLSCREEN = 38,     // () -> VARIANT_BOOL
    NXLIST_REMOTEPOWERON = 39,     // () -> VARIANT_BOOL
};

// List StatusChanged codes. For the connecting/disconnecting codes (and the item codes
// 32768, 32769, 32770, 32775) the parameter is the item position: the index in the low 16 bits,
// 0 in the high 16 bits.
enum : long {
    NXLIST_ITEMCONNECTED = 32768,
    NXLIST_ITEMDISCONNECTED = 32769,
    NXLIST_CURRENTCHANGED = 32770,
    NXLIST_LISTCHANGED = 32771,
    NXLIST_ITEMDELETED = 32775,
    NXLIST_FULLSCREENON = 32776,
    NXLIST_FULLSCREENOFF = 32777,
    NXLIST_CONNECTING = 32778,
    NXLIST_DISCONNECTING = 32779,
    NXLIST_STATUSCLEAR = 32780,
    NXLIST_AUTOSCROLLON = 33024,
    NXLIST_AUTOSCROLLOFF = 33025,
};

#endif // RC_INVOKED
