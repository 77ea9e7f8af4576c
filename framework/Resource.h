// Resources of the running program: strings (as code page 932 text), menus, icons, templates.
#pragma once
#include <windows.h>

#include "framework/String.h"

// The module that holds the program's resources (the executable itself).
HINSTANCE GetResourceHandle();

// String resource id as code page 932 text; empty when absent.
CString LoadResString(UINT id);
BOOL LoadResString(UINT id, CString& out);

// Tests answer message boxes through this hook instead of showing them; null shows them.
using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

// Message box with code page 932 texts; the caption defaults to the application's name.
int MessageBoxText(HWND owner, const char* text, const char* caption, UINT type);
int AppMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AppMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
