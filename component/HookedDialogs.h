// The controls' questions: each takes the hooks' answer when they hold one, else shows its
// dialog, and journals the outcome under the control's prefix ("Viewer#1 [Open] ...").
// Each returns false on Cancel.
#pragma once
#include <windows.h>

#include <string>

#include "component/Dialogs.h"

namespace nxocx {

bool AskOpenFile(const std::string& prefix, HWND owner, const wchar_t* title, std::wstring* path);
bool AskSaveFile(const std::string& prefix, HWND owner, const wchar_t* title, const std::wstring& suggested,
                 std::wstring* path);
// Hook answers: PowerOn "host,MAC[,address[,port]]", Connect "host,password", Password the
// password itself.
bool AskPowerOn(const std::string& prefix, HWND owner, SPowerOnFields* fields);
bool AskConnect(const std::string& prefix, HWND owner, std::wstring* host, std::wstring* password);
bool AskPassword(const std::string& prefix, HWND owner, const std::wstring& host, std::wstring* password);
// Remote power-on of a host: its dialog (MAC pre-filled with the one remembered), then the
// magic packet; a failure is told in a message.
bool PowerOnHost(const std::string& prefix, HWND owner, const std::wstring& host);
void ShowControlMessage(const std::string& prefix, HWND owner, const std::wstring& text);

} // namespace nxocx
