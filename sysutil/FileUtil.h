// File and path utilities over code page 932 paths. Every function cleans its path first
// (except WriteFileInTwoParts), returns 1 on success and 0 on failure, and throws nothing.
// What the library creates on disk gets "Everyone" full access on the NT family.
#pragma once
#include <windows.h>

#include "framework/File.h"
#include "framework/String.h"

// Trims, drops double quotes and the \\?\ prefix, collapses runs of backslashes (keeping the
// two of a UNC path, quoted or not). 0 only when the server and share of a UNC path do not
// exist (the rest of it need not); the path is then only trimmed.
int CleanPath(CString& path);

int CreateOpenDirectory(CString path);
// Creates every missing directory of the path; 0 when a part of it is a file.
int CreateDirectoryChain(CString path);
int RemoveEmptyDirectory(CString path);
int RemoveFile(CString path);
// Schedule deletion at the next system start; the path must be a file (resp. a directory).
int DeleteFileAtRestart(CString path);
int DeleteDirectoryAtRestart(CString path);

int GetFileStatus(CString path, CFileStatus& status);
// 0 on failure as well as for an empty file.
ULONGLONG GetFileSize64(CString path);
// Local calendar times; outputs may be null.
int GetFileTimes(CString path, CTime* created, CTime* modified, CTime* accessed);
int ReadFileAttributes(CString path, BYTE* attribute);
int WriteFileAttributes(CString path, BYTE attribute);

// The whole file in a new block with 100 spare bytes after the contents. The block belongs to
// the caller, who frees it with FreeFileBlock. Null on any failure.
BYTE* ReadWholeFile(CString path, DWORD* length = nullptr);
void FreeFileBlock(void* block);
// The writing functions write a new file beside the target and put it in the target's place
// once every byte is written: when a write fails the target keeps its old content (or stays
// missing), never a part of the new one.
// Creates or replaces the file; a count of 0 leaves it empty.
int WriteWholeFile(CString path, const void* bytes, DWORD count);
int WriteFileInTwoParts(CString path, const void* first, DWORD firstCount, const void* second, DWORD secondCount);
// Writes every line end as CR LF (CRs of the text are dropped).
int WriteTextFile(CString path, const char* text);
// Bytes and attribute byte; a target whose attributes could not be set is removed again.
int CopyFileWithAttributes(CString source, CString target);

// Opens file (text mode, share deny none) on the first call, then gives one line per call
// without its line end. At the end of the text the file is closed and 0 returned.
int ReadTextLine(CStdioFile& file, const char* path, CString& line);

// Every component of an existing path in its long form; the drive or UNC server part stays as
// passed in.
int LongPathName(CString path, CString& out);
// Long path of a loaded module; a null or empty name means the program itself.
int GetModuleLongPath(const char* moduleName, CString& out);
CString GetModulePath(const char* moduleName);

// Test seam: decides whether a UNC share (\\server\share) exists; 1 when it does. The
// default asks the platform for the share's attributes. Null restores it; returns the previous.
using UncShareProbe = int (*)(const char* share);
UncShareProbe SetUncShareProbe(UncShareProbe probe);

// Test seam: the write of the writing functions (a full or a short write, or a failure).
// Null restores the platform's WriteFile; returns the previous function.
using FileWriteFunction = BOOL(WINAPI*)(HANDLE file, const void* bytes, DWORD count, DWORD* done);
FileWriteFunction SetFileWriteFunction(FileWriteFunction write);

// Test seam: called by every creating function with the security attributes it passes to the
// platform (null for default security), while they are valid. Returns the previous hook.
using CreationSecurityHook = void (*)(const SECURITY_ATTRIBUTES* attributes);
CreationSecurityHook SetCreationSecurityHook(CreationSecurityHook hook);
