// The controls' own dialogs (shown; the hook answers are handled by the caller). Each returns
// false on Cancel and leaves its outputs untouched then.
#pragma once
#include <windows.h>

#include <string>

#include "component/Resource.h"

namespace nxocx {

// Common open or save dialog for connection files.
bool ShowFileDialog(HWND owner, const wchar_t* title, bool save, const std::wstring& suggested, std::wstring* path);

// Remote power-on: host, MAC address, the address to send to and the UDP port (texts).
struct SPowerOnFields {
    std::wstring host;
    std::wstring mac;
    std::wstring broadcast;
    std::wstring port;
};
bool ShowPowerOnDialog(HWND owner, SPowerOnFields* fields);

// The password for a host, typed masked.
bool ShowPasswordDialog(HWND owner, const std::wstring& host, std::wstring* password);
// Host and password for a control that has no host yet.
bool ShowConnectDialog(HWND owner, std::wstring* host, std::wstring* password);
// The connection's details, one per line, read-only (the text can be copied).
void ShowInformationDialog(HWND owner, const std::wstring& details);

} // namespace nxocx
