// Conversions at the Win32 boundary: the programs' text is code page 932 whatever the
// system's ANSI code page, so the framework converts explicitly and calls the W functions.
#pragma once
#include <windows.h>

#include <string>

#include "framework/String.h"

constexpr UINT kTextCodePage = 932;

std::wstring Widen(const char* text, int length = -1);
inline std::wstring Widen(const CString& text) {
    return Widen(text.GetString(), text.GetLength());
}
CString Narrow(const wchar_t* text, int length = -1);
inline CString Narrow(const std::wstring& text) {
    return Narrow(text.c_str(), static_cast<int>(text.size()));
}
// The same conversions for standard strings.
inline std::string ToAnsi(const std::wstring& text) {
    return Narrow(text).Str();
}
inline std::wstring FromAnsi(const std::string& text) {
    return Widen(text.c_str(), static_cast<int>(text.size()));
}

// BSTR holder conversions for dispatch calls. The returned BSTR belongs to the caller.
BSTR AllocBstr(const char* text);
CString BstrToText(BSTR text);
