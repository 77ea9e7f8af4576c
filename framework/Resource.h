// Resources of the running program: strings as code page 932 text.
#pragma once
#include <windows.h>

#include "framework/String.h"

// The module that holds the program's resources (the executable itself).
HINSTANCE GetResourceHandle();

// String resource id as code page 932 text; empty when absent.
CString LoadResString(UINT id);
BOOL LoadResString(UINT id, CString& out);
