/*
 * Wraps file and directory operations so each one first runs its path through CleanPath, which
 * trims it, normalises it through CleanPathText and, for a UNC path, requires the server share to
 * exist. Files and directories are created with security attributes granting Everyone full access,
 * or default security when those cannot be built. Whole-file writes go to a spare file in the same
 * directory that replaces the target only when every byte was written. Three replaceable hooks
 * (share probe, creation-security observer, write function) let tests stand in for the platform.
 */
#include "sysutil/FileUtil.h"

#include <direct.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Mbcs.h"
#include "framework/ScopedHandle.h"
#include "sysutil/AccountSecurity.h"
#include "sysutil/PathText.h"

namespace {

// The account CAccountSecurity gets for every file and directory created here.
const char kEveryone[] = "Everyone";

// Null means nothing observes the security attributes used at creation.
CreationSecurityHook g_creationHook = nullptr;

int ShareExists(const char* share) {
    // The appended backslash makes the query address the share's root, which must be a directory.
    DWORD attributes = GetFileAttributesA(CString(share) + "\\");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

UncShareProbe g_shareProbe = ShareExists;

BOOL WINAPI PlatformWrite(HANDLE file, const void* bytes, DWORD count, DWORD* done) {
    return ::WriteFile(file, bytes, count, done, nullptr);
}

FileWriteFunction g_write = PlatformWrite;
// Incremented with an interlocked call so spare files from different threads of one process get
// different names.
LONG g_spareNumber = 0;

SECURITY_ATTRIBUTES* Observe(SECURITY_ATTRIBUTES* attributes) {
    // The hook sees the pointer as it is, null included, just before the creation call uses it.
    if (g_creationHook)
        g_creationHook(attributes);
    return attributes;
}

// Lead bytes as the path scanners here take them.
bool IsPathLead(unsigned char c) {
    return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
}
bool IsWideLead(unsigned char c) {
    // Differs from IsPathLead only in also taking 0xA0; EndsWithBackslash uses this one.
    return (c >= 0x80 && c <= 0xA0) || c >= 0xE0;
}

// Last character is a backslash (a trail byte 0x5C does not count).
bool EndsWithBackslash(const CString& s) {
    // Keeps the start of the last character: for "a", 0x81, "\" the backslash is a trail byte,
    // last stays 1, and the result is false; a lead byte in the final position counts as a
    // character by itself.
    const int n = s.GetLength();
    int last = -1;
    for (int i = 0; i < n; ++i) {
        last = i;
        if (IsWideLead(static_cast<unsigned char>(s.GetAt(i))) && i + 1 < n)
            ++i;
    }
    return last >= 0 && last == n - 1 && s.GetAt(last) == '\\';
}

HANDLE CreateForWriting(const CString& path) {
    // The security object lives until the call returns, so the attributes it points into stay
    // valid; CREATE_ALWAYS truncates an existing file.
    CAccountSecurity security(kEveryone);
    return CreateFileA(path, GENERIC_WRITE, 0, Observe(security.Attributes()), CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                       nullptr);
}

HANDLE OpenForQuery(const CString& path) {
    return CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True for any text that starts with two backslashes, or exactly a letter followed by a colon,
// such as "C:".
bool IsDriveOrUnc(const CString& path) {
    if (path.GetLength() >= 2 && path.GetAt(0) == '\\' && path.GetAt(1) == '\\')
        return true;
    if (path.GetLength() != 2 || path.GetAt(1) != ':')
        return false;
    char c = path.GetAt(0);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// First entry of a search that is not "." or "..".
bool FindLongName(const CString& path, CString& name) {
    WIN32_FIND_DATAA data;
    // The scoped handle closes the search on every return.
    CScopedFind find(FindFirstFileA(path, &data));
    if (!find.IsValid())
        return false;
    do {
        if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) {
            name = data.cFileName;
            return true;
        }
    } while (FindNextFileA(find.Get(), &data));
    return false;
}

int ScheduleDeletion(CString path, bool directory) {
    if (!CleanPath(path))
        return 0;
    DWORD attributes = GetFileAttributesA(path);
    // The entry must exist and its kind must match what was asked: a file request on a directory
    // returns 0, and so does the reverse.
    if (attributes == INVALID_FILE_ATTRIBUTES || ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != directory)
        return 0;
    // The read-only flag is cleared first; the schedule call below needs the name to be deletable.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        BYTE attribute = 0;
        if (!ReadFileAttributes(path, &attribute) ||
            !WriteFileAttributes(path, static_cast<BYTE>(attribute & ~FILE_ATTRIBUTE_READONLY)))
            return 0;
    }
    // A null target with the delay flag registers the deletion for the next restart; nothing is
    // deleted now.
    return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? 1 : 0;
}

} // namespace

UncShareProbe SetUncShareProbe(UncShareProbe probe) {
    UncShareProbe old = g_shareProbe;
    // Null restores the real probe; the old one is returned so it can be put back.
    g_shareProbe = probe ? probe : ShareExists;
    return old;
}

CreationSecurityHook SetCreationSecurityHook(CreationSecurityHook hook) {
    CreationSecurityHook old = g_creationHook;
    g_creationHook = hook;
    return old;
}

int CleanPath(CString& path) {
    // The caller's text stays trimmed even when the check below fails; it is replaced by the clean
    // form only on success.
    path.Trim();
    bool unc = false;
    CString clean = CleanPathText(path, &unc);
    // A UNC path may name something still to be created: its server and share must exist.
    if (unc) {
        CString share = UncShareRoot(clean);
        // A UNC path whose share root cannot be found, or whose probe says no, is refused before
        // any platform call.
        if (share.IsEmpty() || !g_shareProbe(share))
            return 0;
    }
    path = clean;
    return 1;
}

int CreateOpenDirectory(CString path) {
    if (!CleanPath(path))
        return 0;
    CAccountSecurity security(kEveryone);
    // CreateDirectoryA fails for a directory that already exists, so that case returns 0 too.
    return CreateDirectoryA(path, Observe(security.Attributes())) ? 1 : 0;
}

int CreateDirectoryChain(CString path) {
    if (!CleanPath(path))
        return 0;
    const int n = path.GetLength();
    // The server and share of a UNC path are there already (cleaning made sure).
    CString share = UncShareRoot(path);
    // Starts after the share root of a UNC path, otherwise at index 1. Example: "C:\a\b" checks
    // "C:" and "C:\a" and then creates "C:\a\b".
    for (int i = share.IsEmpty() ? 1 : share.GetLength() + 1; i < n;) {
        unsigned char c = static_cast<unsigned char>(path.GetAt(i));
        if (IsPathLead(c)) {
            // A two-byte character is skipped whole, so a trail byte 0x5C is never taken for a
            // separator.
            i += 2;
            continue;
        }
        if (c == '\\') {
            CString prefix = path.Left(i);
            CFileStatus status;
            // Missing prefixes are created; an existing prefix that is not a directory stops the
            // walk with 0.
            if (!GetFileStatus(prefix, status))
                CreateOpenDirectory(prefix);
            else if (!(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY))
                return 0;
        }
        ++i;
    }
    // This call's result, like those of the prefix creations, is not checked: 1 says only that no
    // prefix was a file.
    CreateOpenDirectory(path);
    return 1;
}

int RemoveEmptyDirectory(CString path) {
    if (!CleanPath(path))
        return 0;
    // _rmdir removes only an empty directory.
    return _rmdir(path) == 0 ? 1 : 0;
}

int RemoveFile(CString path) {
    if (!CleanPath(path))
        return 0;
    return CFile::Remove(path) ? 1 : 0;
}

int DeleteFileAtRestart(CString path) {
    return ScheduleDeletion(path, false);
}

int DeleteDirectoryAtRestart(CString path) {
    return ScheduleDeletion(path, true);
}

int GetFileStatus(CString path, CFileStatus& status) {
    if (!CleanPath(path))
        return 0;
    // The framework's status call is tried first; the platform fallback below covers what it
    // cannot report.
    if (CFile::GetStatus(path, status))
        return 1;

    // Roots and the like have no directory entry of their own.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    // Only the low byte of the attributes fits the status field; higher flags are dropped.
    status.m_attribute = static_cast<BYTE>(attributes);
    // Directories report 0; a file's 64-bit size is cut to its low 32 bits.
    status.m_size = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : (GetFileSize64(path) & 0xFFFFFFFFu);
    // The result is not checked: if the times cannot be read, those fields keep what the caller's
    // status held.
    GetFileTimes(path, &status.m_ctime, &status.m_mtime, &status.m_atime);
    // The name is cut at a character boundary so that, with the terminator, it fits MAX_PATH bytes
    // without splitting a two-byte character.
    size_t n = mbcs::CutAtCharBoundary(path.GetString(), static_cast<size_t>(path.GetLength()), MAX_PATH - 1);
    std::memcpy(status.m_szFullName, path.GetString(), n);
    status.m_szFullName[n] = '\0';
    return 1;
}

ULONGLONG GetFileSize64(CString path) {
    if (!CleanPath(path))
        return 0;
    CScopedFile file(OpenForQuery(path));
    if (!file.IsValid())
        return 0;
    DWORD high = 0;
    // INVALID_FILE_SIZE is also a valid low half, so the error code is cleared first and checked
    // after; 0 is also what every failure returns, the same as an empty file.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(file.Get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    return (static_cast<ULONGLONG>(high) << 32) + low;
}

int GetFileTimes(CString path, CTime* created, CTime* modified, CTime* accessed) {
    if (!CleanPath(path))
        return 0;
    CFileStatus status;
    // The framework's times are used when available; otherwise they come from an open handle.
    if (!CFile::GetStatus(path, status)) {
        CScopedFile file(OpenForQuery(path));
        if (!file.IsValid())
            return 0;
        FILETIME c, a, w;
        if (!GetFileTime(file.Get(), &c, &a, &w))
            return 0;
        status.m_ctime = CTime(c);
        status.m_mtime = CTime(w);
        status.m_atime = CTime(a);
    }
    // Null pointers are skipped, so a caller may ask for any subset of the three times.
    if (created)
        *created = status.m_ctime;
    if (modified)
        *modified = status.m_mtime;
    if (accessed)
        *accessed = status.m_atime;
    return 1;
}

int ReadFileAttributes(CString path, BYTE* attribute) {
    CFileStatus status;
    if (!GetFileStatus(path, status))
        return 0;
    *attribute = status.m_attribute;
    return 1;
}

int WriteFileAttributes(CString path, BYTE attribute) {
    if (!CleanPath(path))
        return 0;
    CFileStatus status; // all three times 0: left as they are
    status.m_attribute = attribute;
    // Only the attribute is applied, since the zero times are left alone.
    return CFile::SetStatus(path, status) ? 1 : 0;
}

BYTE* ReadWholeFile(CString path, DWORD* length) {
    if (length)
        *length = 0;
    if (!CleanPath(path))
        return nullptr;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return nullptr;
    ULONGLONG size = 0;
    // The limit keeps size plus the 100 spare bytes within 32 bits.
    if (!file.GetLength(&size) || size > 0xFFFFFFFFull - 100)
        return nullptr;
    // calloc zeroes 100 bytes past the data, so file text read here always ends in a NUL. Example:
    // a 10-byte file yields a 110-byte block with bytes 10 to 109 zero.
    BYTE* block = static_cast<BYTE*>(std::calloc(static_cast<size_t>(size) + 100, 1));
    if (!block)
        return nullptr;
    DWORD done = 0;
    if (!file.Read(block, static_cast<DWORD>(size), &done)) {
        std::free(block);
        return nullptr;
    }
    file.Close();
    // The length is the count actually read, which the caller frees along with the block through
    // FreeFileBlock.
    if (length)
        *length = done;
    return block;
}

void FreeFileBlock(void* block) {
    std::free(block);
}

namespace {

struct SPiece {
    const void* bytes;
    DWORD count;
};

// Writes the pieces to a new file beside the target and puts it in the target's place only
// when every byte was written: a write that fails part way leaves the old file (or none), never
// a shortened one. A piece of 0 bytes is still handed to the platform when pass0 is set.
int WriteReplacing(const CString& path, const SPiece* pieces, int count, bool pass0) {
    CString spare;
    // The spare name is the target plus ".<process id>-<counter>.nxw", so it lies in the target's
    // directory and the replacing move stays on one volume.
    spare.Format("%s.%lu-%ld.nxw", path.GetString(), ::GetCurrentProcessId(), ::InterlockedIncrement(&g_spareNumber));
    {
        CScopedFile file(CreateForWriting(spare));
        if (!file.IsValid())
            return 0;
        for (int i = 0; i < count; ++i) {
            if (pieces[i].count == 0 && !pass0)
                continue;
            DWORD done = 0;
            // A short write counts as a failure just as a failed call does.
            if (!g_write(file.Get(), pieces[i].bytes, pieces[i].count, &done) || done != pieces[i].count) {
                // The handle is closed before the delete so the spare file is not held open by
                // this call.
                file.Close();
                ::DeleteFileA(spare);
                return 0;
            }
        }
    }
    // If the replace fails the spare is removed and the target keeps its old contents, or stays
    // absent.
    if (!::MoveFileExA(spare, path, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(spare);
        return 0;
    }
    return 1;
}

} // namespace

FileWriteFunction SetFileWriteFunction(FileWriteFunction write) {
    FileWriteFunction old = g_write;
    // Null restores the platform write; the old function is returned.
    g_write = write ? write : PlatformWrite;
    return old;
}

int WriteWholeFile(CString path, const void* bytes, DWORD count) {
    if (!CleanPath(path))
        return 0;
    // A zero-byte piece is skipped, so an empty write still creates an empty file through the
    // spare.
    const SPiece piece = {bytes, count};
    return WriteReplacing(path, &piece, 1, false);
}

int WriteFileInTwoParts(CString path, const void* first, DWORD firstCount, const void* second, DWORD secondCount) {
    // This path goes to WriteReplacing as given, without CleanPath, and zero-byte pieces are still
    // passed to the write function.
    const SPiece pieces[2] = {{first, firstCount}, {second, secondCount}};
    return WriteReplacing(path, pieces, 2, true);
}

int WriteTextFile(CString path, const char* text) {
    if (!text)
        return 0;
    std::string out;
    out.reserve(std::strlen(text) + 64);
    // Every CR is dropped and every LF becomes CR LF: "a\r\nb\n" is written as "a\r\nb\r\n".
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        if (*p == '\n')
            out += '\r';
        out += *p;
    }
    // The size check keeps the cast to DWORD exact.
    if (!CleanPath(path) || out.size() > 0xFFFFFFFFu)
        return 0;
    return WriteWholeFile(path, out.data(), static_cast<DWORD>(out.size()));
}

int CopyFileWithAttributes(CString source, CString target) {
    if (!CleanPath(source) || !CleanPath(target))
        return 0;
    DWORD length = 0;
    // The whole source is read into memory, so its size is bound by ReadWholeFile's limit.
    BYTE* block = ReadWholeFile(source, &length);
    if (!block)
        return 0;
    int written = WriteWholeFile(target, block, length);
    FreeFileBlock(block);
    if (!written)
        return 0;
    BYTE attribute = 0;
    // A target whose attributes could not be set is removed, so success means both content and
    // attributes were copied.
    if (!ReadFileAttributes(source, &attribute) || !WriteFileAttributes(target, attribute)) {
        RemoveFile(target);
        return 0;
    }
    return 1;
}

int ReadTextLine(CStdioFile& file, const char* path, CString& line) {
    // The file is opened on the first call only, and then the path is required; later calls ignore
    // it.
    if (!file.IsOpen()) {
        if (!path)
            return 0;
        CString clean(path);
        if (!CleanPath(clean) || !file.Open(clean, CFile::modeRead | CFile::typeText | CFile::shareDenyNone))
            return 0;
    }
    // At end of file or on error the file is closed, so a loop ends there and a later call with
    // the path starts again from the top.
    if (!file.ReadString(line)) {
        file.Close();
        return 0;
    }
    return 1;
}

int LongPathName(CString path, CString& out) {
    if (!CleanPath(path))
        return 0;
    // One trailing backslash is removed so the find names the entry itself.
    if (EndsWithBackslash(path))
        path = path.Left(path.GetLength() - 1);
    out.Empty();

    // Texts of any length: paths beyond the platform's limit simply are not found.
    CString longName;
    if (!FindLongName(path, longName))
        return 0;
    CString tail;
    // Walks up one component at a time, prefixing each found name to the tail. Example:
    // "C:\PROGRA~1\FOO.TXT" finds "foo.txt", then "Program Files", and leaves "C:", giving
    // "C:\Program Files\foo.txt" with the names the finds return.
    while (!path.IsEmpty()) {
        int cut = static_cast<int>(LastBackslash(path.GetString(), static_cast<size_t>(path.GetLength())));
        if (cut < 0)
            break;
        tail = tail.IsEmpty() ? longName : longName + "\\" + tail;
        path = path.Left(cut);
        if (!FindLongName(path, longName)) {
            // A failed find on a drive or UNC root ends the walk normally; anywhere else the whole
            // lookup fails.
            if (IsDriveOrUnc(path))
                break;
            return 0;
        }
    }
    out = path + "\\" + tail;
    return 1;
}

int GetModuleLongPath(const char* moduleName, CString& out) {
    HMODULE module = nullptr;
    // A null or empty name means the process's own executable; a named module that is not loaded
    // gives 0.
    if (moduleName && *moduleName) {
        module = GetModuleHandleA(moduleName);
        if (!module)
            return 0;
    }
    // Grow the buffer until the whole name fits.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return 0;
        // A result that fills the buffer may be cut off, so the buffer doubles, from MAX_PATH up
        // to 64 KiB, after which the call gives up.
        if (n < buffer.size() - 1)
            break;
        if (buffer.size() >= 0x10000)
            return 0;
        buffer.resize(buffer.size() * 2);
    }
    CString path(buffer.data());
    if (!CleanPath(path))
        return 0;
    return LongPathName(path, out);
}

CString GetModulePath(const char* moduleName) {
    CString path;
    if (!GetModuleLongPath(moduleName, path))
        path.Empty();
    return path;
}
