// Test hooks exported by Nerix.ocx. Unused, they change nothing. Tests fetch them at run time:
//     auto fire = NerixHook<PFN_NerixHookFireStatus>("NerixHookFireStatus");
// (GetProcAddress on GetModuleHandleA("Nerix.ocx"); null while the module is not loaded).
//
// A control is named by (kind, window): a non-null window names the control whose window it is
// (or that contains it); a null window names the most recently created living control of the
// kind (NERIX_KIND_ANY: of any kind). Functions naming a control return FALSE when there is none.
//
// Texts are code page 932. Operation names are the dispatch names ("RemoteName", "ItemName",
// "Disconnected", "GetAutoScroll", "GetFullScreen", "GetItemCount", "GetConnectedCount",
// "OpenConnection", "Connect", ...).
//
// Journal: one line per event, in order, "<Kind>#<n> ..." where Kind is Viewer or List and n
// counts the controls of that kind created in the process, from 1:
//     Viewer#1 OpenConnection("pc01","pw","2",TRUE)    a dispatch call (text quoted, flags
//     List#1 GetItemName(out,0,0)                      TRUE/FALSE, numbers decimal)
//     List#1 ItemName                                  a property get
//     Viewer#1 => StatusChanged(32768,0)               an event fired to the sinks
//     Viewer#1 => DblClick
//     Viewer#1 [Save] "C:\x.nxp"                       a dialog of the control and its answer
//     Viewer#1 [Message] OK                            (cancel when cancelled)
//     Viewer#1 [Net] connected                         the network side of a connection:
//     Viewer#1 [Net] ended auth-failed                 connected, or ended with its reason
// Environment variables read by the component:
//     NERIX_COMPONENT_JOURNAL=path     every journal line is also appended to this file (CP932, LF)
//     NERIX_COMPONENT_NODIALOGS=1      every dialog of the controls is answered Cancel, unshown
//     NERIX_COMPONENT_SIMULATE=1       connections are pretended (tests of the shells): an
//                                      attempt completes on the control's timer, no network
//     NERIX_COMPONENT_LOOPBACK_ONLY=1  nothing but 127.0.0.0/8, ::1 and localhost is looked up
//                                      or connected to; other hosts fail at once
#pragma once
#include <windows.h>

#define NERIX_KIND_ANY 0
#define NERIX_KIND_VIEWER 1
#define NERIX_KIND_LIST 2

#define NERIX_ENV_JOURNAL "NERIX_COMPONENT_JOURNAL"
#define NERIX_ENV_NODIALOGS "NERIX_COMPONENT_NODIALOGS"
#define NERIX_ENV_SIMULATE "NERIX_COMPONENT_SIMULATE"
#define NERIX_ENV_LOOPBACK_ONLY "NERIX_COMPONENT_LOOPBACK_ONLY"

#ifdef NERIX_COMPONENT_BUILD
#define NERIX_HOOK extern "C" __declspec(dllexport)
#else
#define NERIX_HOOK extern "C"
#endif

// Control lookup. NerixHookControlWindow: the control's window (null while not in-place active).
// NerixHookControlSerial: its n in the journal. NerixHookControlCount: living controls of a kind.
NERIX_HOOK HWND NerixHookControlWindow(int kind, HWND window);
NERIX_HOOK int NerixHookControlSerial(int kind, HWND window);
NERIX_HOOK int NerixHookControlCount(int kind);
typedef HWND (*PFN_NerixHookControlWindow)(int kind, HWND window);
typedef int (*PFN_NerixHookControlSerial)(int kind, HWND window);
typedef int (*PFN_NerixHookControlCount)(int kind);

// Events: fire StatusChanged(code, parameter) or the double click to the control's sinks now.
// NerixHookCompletePending: finish the pending connect/disconnect attempts now (as the timer would).
NERIX_HOOK BOOL NerixHookFireStatus(int kind, HWND window, LONG code, LONG parameter);
NERIX_HOOK BOOL NerixHookFireDblClick(int kind, HWND window);
NERIX_HOOK BOOL NerixHookCompletePending(int kind, HWND window);
typedef BOOL (*PFN_NerixHookFireStatus)(int kind, HWND window, LONG code, LONG parameter);
typedef BOOL (*PFN_NerixHookFireDblClick)(int kind, HWND window);
typedef BOOL (*PFN_NerixHookCompletePending)(int kind, HWND window);

// Result overrides of one control: the operation still runs, then answers the value given (a
// number converted to the operation's result type, or a text) until cleared.
// NerixHookSetItemName: what GetItemName answers for one position (found FALSE: FALSE, no text).
NERIX_HOOK BOOL NerixHookSetResultInt(int kind, HWND window, const char* operation, LONG value);
NERIX_HOOK BOOL NerixHookSetResultText(int kind, HWND window, const char* operation, const char* text);
NERIX_HOOK BOOL NerixHookSetItemName(int kind, HWND window, SHORT row, SHORT column, BOOL found, const char* name);
NERIX_HOOK BOOL NerixHookClearResults(int kind, HWND window);
typedef BOOL (*PFN_NerixHookSetResultInt)(int kind, HWND window, const char* operation, LONG value);
typedef BOOL (*PFN_NerixHookSetResultText)(int kind, HWND window, const char* operation, const char* text);
typedef BOOL (*PFN_NerixHookSetItemName)(int kind, HWND window, SHORT row, SHORT column, BOOL found, const char* name);
typedef BOOL (*PFN_NerixHookClearResults)(int kind, HWND window);

// Defaults for controls created later. "GetFullScreen" and "GetAutoScroll" set the initial state
// (which then changes as usual); any other operation becomes a result override of the new control.
NERIX_HOOK void NerixHookSetDefaultInt(int kind, const char* operation, LONG value);
NERIX_HOOK void NerixHookSetDefaultText(int kind, const char* operation, const char* text);
NERIX_HOOK void NerixHookClearDefaults(void);
typedef void (*PFN_NerixHookSetDefaultInt)(int kind, const char* operation, LONG value);
typedef void (*PFN_NerixHookSetDefaultText)(int kind, const char* operation, const char* text);
typedef void (*PFN_NerixHookClearDefaults)(void);

// OpenConnection answers FALSE for this host (case-insensitive); null clears the list.
NERIX_HOOK void NerixHookRefuseHost(const char* host);
typedef void (*PFN_NerixHookRefuseHost)(const char* host);

// The controls' own dialogs, answered without being shown. dialog: "Open" (file to open),
// "Save" (file to save to), "PowerOn" (answer "host,MAC"), "Message" (any answer is OK), or "*"
// for all; answer null means Cancel. Answers stay until cleared.
NERIX_HOOK void NerixHookAnswerDialog(const char* dialog, const char* answer);
NERIX_HOOK void NerixHookClearDialogAnswers(void);
typedef void (*PFN_NerixHookAnswerDialog)(const char* dialog, const char* answer);
typedef void (*PFN_NerixHookClearDialogAnswers)(void);

// Journal: copies the lines (each ending in '\n') with a terminating zero into buffer when it is
// large enough; returns the size needed including the zero.
NERIX_HOOK int NerixHookReadJournal(char* buffer, int size);
NERIX_HOOK void NerixHookClearJournal(void);
typedef int (*PFN_NerixHookReadJournal)(char* buffer, int size);
typedef void (*PFN_NerixHookClearJournal)(void);

// Pretended connections for controls created later (as NERIX_COMPONENT_SIMULATE=1 does).
NERIX_HOOK void NerixHookSimulate(BOOL on);
typedef void (*PFN_NerixHookSimulate)(BOOL on);

// The socket layer's counters since the module was loaded: name look-ups started, sockets made.
NERIX_HOOK void NerixHookNetCounts(LONG* lookups, LONG* sockets);
typedef void (*PFN_NerixHookNetCounts)(LONG* lookups, LONG* sockets);

// Test settings of viewer controls created later: only this encoding is asked for (0 Raw,
// 5 Hextile, 7 Tight, 16 ZRLE; -1 the quality's own list).
NERIX_HOOK void NerixHookForceEncoding(LONG encoding);
typedef void (*PFN_NerixHookForceEncoding)(LONG encoding);

// Connections of viewer controls created later give up when the server has not finished the
// handshake after this many milliseconds (0: the normal 15 s).
NERIX_HOOK void NerixHookSetHandshakeTimeout(LONG milliseconds);
typedef void (*PFN_NerixHookSetHandshakeTimeout)(LONG milliseconds);

// The remote screen of a control: its size, and its pixels (0x00RRGGBB, rows top-down) copied
// into buffer when capacity (in pixels) suffices. FALSE when the control has no screen.
NERIX_HOOK BOOL NerixHookCopyScreen(int kind, HWND window, DWORD* buffer, int capacity, int* width, int* height);
typedef BOOL (*PFN_NerixHookCopyScreen)(int kind, HWND window, DWORD* buffer, int capacity, int* width, int* height);
// The operating window a control opened, or null.
NERIX_HOOK HWND NerixHookRemoteWindow(int kind, HWND window);
typedef HWND (*PFN_NerixHookRemoteWindow)(int kind, HWND window);

// Everything back to unused: journal, defaults, refused hosts, dialog answers, overrides.
NERIX_HOOK void NerixHookReset(void);
typedef void (*PFN_NerixHookReset)(void);

#ifndef NERIX_COMPONENT_BUILD
// The hook of the loaded component, or null while Nerix.ocx is not loaded.
template <class F> F NerixHook(const char* name) {
    HMODULE module = GetModuleHandleA("Nerix.ocx");
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
#endif
