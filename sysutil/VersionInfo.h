// Version resources of executable files on disk.
#pragma once
#include "framework/String.h"

// The whole version block of the file, or null when it has none. The block belongs to the
// caller, who frees it with FreeVersionBlock.
void* LoadVersionBlock(CString path);
void FreeVersionBlock(void* block);

// A string entry ("FileVersion" and the like) in the block's first language and code page,
// else in the same language with code page 1252. A null block fails.
int QueryVersionString(const void* block, CString name, CString& out);

// The four numbers of the "FileVersion" text: runs of digits, anything else separates them,
// missing parts give 0. On failure the outputs are left as they were.
int GetFileVersionNumbers(CString path, int* major, int* minor, int* third, int* fourth);

// "Module version: a.b.c.d" with the FileVersion numbers of the running program's own file, as
// the about boxes show it; numbers that cannot be read show as zeros.
CString ModuleVersionText();
