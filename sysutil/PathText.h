// Cleaning of path text in code page 932, the server and share of a UNC path, and the last
// backslash of a file or registry path.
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

// Offset of the last backslash among the first n bytes of s, or -1. Scanned from the start: a
// byte in 0x80-0xA0 or 0xE0-0xFF starts a double-byte character whose second byte is skipped,
// so a trail byte 0x5C never counts; a NUL (or the end) where that second byte should be stops
// the scan, as does a NUL anywhere.
long LastBackslash(const char* s, size_t n);
