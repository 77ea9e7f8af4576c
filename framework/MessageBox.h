// Message boxes of the programs: code page 932 texts, the application as caption and owner,
// and a hook through which tests answer them.
#pragma once
#include <windows.h>

// Tests answer message boxes through this hook instead of showing them; null shows them.
using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

// Message box with code page 932 texts; the caption defaults to the application's name.
int MessageBoxText(HWND owner, const char* text, const char* caption, UINT type);
int AppMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AppMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
