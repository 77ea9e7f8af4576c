// The controls' own dialogs (shown; the hook answers are handled by the caller).
#pragma once
#include <windows.h>

#include <string>

#include "component/Resource.h"

namespace nxocx {

// Common open or save dialog for connection files; false on Cancel.
bool ShowFileDialog(HWND owner, const wchar_t* title, bool save, const std::wstring& suggested, std::wstring* path);
// "Host name / MAC address" prompt; false on Cancel.
bool ShowPowerOnDialog(HWND owner, std::wstring* host, std::wstring* mac);

} // namespace nxocx
