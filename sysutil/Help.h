// Help through the WinHelp file beside the program ("NerixHlp.hlp"), shared by both programs.
#pragma once
#include <windows.h>

#include "framework/String.h"

constexpr char kHelpFileName[] = "NerixHlp.hlp";

// The folder of the program's own file, without a trailing backslash (one leading double quote
// removed). 0, with dir empty, when the name cannot be had or holds no backslash.
int GetModuleDirectory(CString& dir);

// WinHelp with the help path "<program folder>\<fileName>" (fileName null: "NerixHlp.hlp"; the
// file name alone when the folder cannot be had). When that file is not there, or WinHelp
// cannot show it, the HTML help shipped beside the program opens in the default browser
// instead: "<program folder>\help\index.html", at "#topic-<data>" for HELP_CONTEXT. Returns
// TRUE when either was shown.
BOOL ShowHelp(HWND owner, const char* fileName, UINT command, ULONG_PTR data);

// The address of the HTML help for a request ("file:///C:/App/help/index.html#topic-91").
CString HtmlHelpUrl(const CString& programFolder, UINT command, ULONG_PTR data);

// Test seam for the platform's WinHelp (which, for a missing file, waits behind a question
// box). Null restores the platform call. Returns the previous function.
using WinHelpFunction = BOOL (*)(HWND owner, const char* helpPath, UINT command, ULONG_PTR data);
WinHelpFunction SetWinHelpFunction(WinHelpFunction function);

// Test seam for opening an address in the default browser. Null restores the platform call.
using OpenUrlFunction = BOOL (*)(const char* url);
OpenUrlFunction SetOpenUrlFunction(OpenUrlFunction function);
