// Process-wide state of the component: module lock count, living controls, journal, test-hook
// settings (defaults, refused hosts, dialog answers). Everything runs on the thread of the
// controls' apartment; the journal alone is guarded, since a test may read it from elsewhere.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "framework/TextCodec.h" // ToAnsi, FromAnsi: the component's code page 932 text

namespace nxocx {

class CControlBase;

extern HINSTANCE g_instance;
void LockModule();
void UnlockModule();
LONG ModuleLocks();

// A value that a hook puts in place of an operation's result.
struct COverride {
    bool isText = false;
    std::string text; // code page 932
    long value = 0;
};

// Living controls, in creation order.
void RegisterControl(CControlBase* control);
void UnregisterControl(CControlBase* control);
// Called once the control is fully made: the defaults the hooks set for its kind.
void ApplyDefaults(CControlBase* control);
CControlBase* FindControl(int kind, HWND window);
int NextSerial(int kind);

void Journal(const std::string& line);
bool IsHostRefused(const std::wstring& host);
// Connections are pretended (the hook or NERIX_COMPONENT_SIMULATE=1).
bool SimulateConnections();
// The encoding tests force on new connections, -1 for none.
int ForcedEncoding();
// The handshake time-out tests set, 0 for the normal one.
DWORD HandshakeTimeout();

// Dialog answers: returns false when the dialog is to be shown; otherwise true with *cancel or
// *answer set (and the answer journalled by the caller).
bool AnswerDialog(const char* dialog, bool* cancel, std::wstring* answer);

} // namespace nxocx
