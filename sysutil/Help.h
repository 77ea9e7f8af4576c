// Help through the WinHelp file beside the program ("NerixHlp.hlp"), shared by both programs.
#pragma once
#include <windows.h>

#include "framework/String.h"

constexpr char kHelpFileName[] = "NerixHlp.hlp";

// The folder of the program's own file, without a trailing backslash (one leading double quote
// removed). 0, with dir empty, when the name cannot be had or holds no backslash.
int GetModuleDirectory(CString& dir);

// WinHelp with the help path "<program folder>\<fileName>" (fileName null: "NerixHlp.hlp"; the
// file name alone when the folder cannot be had). Returns the WinHelp result.
BOOL ShowHelp(HWND owner, const char* fileName, UINT command, ULONG_PTR data);

// Test seam for the platform's WinHelp (which, for a missing file, waits behind a question
// box). Null restores the platform call. Returns the previous function.
using WinHelpFunction = BOOL (*)(HWND owner, const char* helpPath, UINT command, ULONG_PTR data);
WinHelpFunction SetWinHelpFunction(WinHelpFunction function);
