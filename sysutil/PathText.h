// Cleaning of path text in code page 932, and the server and share of a UNC path.
// Pure: no platform headers, builds natively.
#pragma once
#include "framework/String.h"

// Trims, drops double quotes and the \\?\ prefix, and collapses runs of backslashes, keeping
// the two that begin a UNC path (quoted or not). Double-byte characters are copied whole, so a
// trail byte 0x5C is never taken for a backslash. *unc (may be null) tells whether the result
// begins with those two backslashes.
CString CleanPathText(const CString& path, bool* unc);

// "\\server\share" of a cleaned UNC path; empty when the path names no server and share.
CString UncShareRoot(const CString& cleaned);
