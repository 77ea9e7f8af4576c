/*
 * Wraps Win32 file handles and C run-time streams behind calls that return a result instead of
 * throwing. Each failure stores a code through the optional error pointer (usually GetLastError)
 * and returns false. CFile::Open turns the mode and share bits into CreateFileA arguments and
 * keeps the handle in a scoped owner. CStdioFile::Open builds on it, handing that handle to a C
 * descriptor and then a FILE stream, so closing the stream releases all three. CTime converts
 * between calendar fields, file times and seconds since 1970, with 0 meaning unset; GetStatus and
 * SetStatus use it for a path's times and attribute byte.
 */
#include "framework/File.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <ctime>

// The fields are taken as local time and _mktime64 turns them into seconds. An early return or a
// failing _mktime64 (-1) leaves the unset value 0.
CTime::CTime(const SYSTEMTIME& st) {
    if (st.wYear < 1900)
        return;
    struct tm t = {};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_isdst = -1;
    __time64_t v = _mktime64(&t);
    m_time = v == -1 ? 0 : static_cast<int64_t>(v);
}

// The conversion runs UTC to local to SYSTEMTIME, then the SYSTEMTIME constructor does the rest.
// If either platform conversion fails, m_time stays 0.
CTime::CTime(const FILETIME& ft) {
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0)
        return;
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st))
        return;
    *this = CTime(st);
}

namespace {

// Reads the last error once, stores it only if the caller asked, and returns it. It must run right
// after the failing call, before another API call overwrites the code.
DWORD Fail(DWORD* error) {
    DWORD e = GetLastError();
    if (error)
        *error = e;
    return e;
}

// Reverses CTime(FILETIME): seconds become local calendar fields, then a local FILETIME, then UTC.
// Zero or a failed _localtime64_s gives the all-zero FILETIME, and milliseconds are always 0.
FILETIME ToFileTime(const CTime& t) {
    FILETIME ft = {};
    if (t.GetTime() == 0)
        return ft;
    __time64_t v = t.GetTime();
    struct tm local;
    if (_localtime64_s(&local, &v) != 0)
        return ft;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    FILETIME lt;
    if (SystemTimeToFileTime(&st, &lt))
        LocalFileTimeToFileTime(&lt, &ft);
    return ft;
}

} // namespace

CFile::~CFile() {
    CFile::Close();
}

bool CFile::Open(const char* path, unsigned flags, DWORD* error) {
    Close();
    DWORD access = GENERIC_READ;
    // The low two bits pick the access. For example, 0x1002 (modeReadWrite|modeCreate) & 3 = 2
    // gives read and write; 0 and 3 both keep read only.
    if ((flags & 3) == modeWrite)
        access = GENERIC_WRITE;
    else if ((flags & 3) == modeReadWrite)
        access = GENERIC_READ | GENERIC_WRITE;

    DWORD share = 0;
    // Bits 0x70 pick sharing; shareExclusive and any unlisted value keep 0, which shares nothing.
    switch (flags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        break;
    }

    // Without modeCreate the file must already exist. modeCreate alone truncates or creates;
    // adding modeNoTruncate opens or creates and keeps the contents.
    DWORD disposition = OPEN_EXISTING;
    if (flags & modeCreate)
        disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Fail(error);
        return false;
    }
    m_handle = CScopedFile(h);
    return true;
}

void CFile::Close() {
    m_handle.Close();
}

// bytesRead is written even when the read fails, so callers may see a partial count.
bool CFile::Read(void* buffer, DWORD count, DWORD* bytesRead, DWORD* error) {
    DWORD done = 0;
    BOOL ok = ReadFile(m_handle.Get(), buffer, count, &done, nullptr);
    if (bytesRead)
        *bytesRead = done;
    if (!ok)
        Fail(error);
    return ok != FALSE;
}

bool CFile::Write(const void* buffer, DWORD count, DWORD* error) {
    DWORD done = 0;
    if (!WriteFile(m_handle.Get(), buffer, count, &done, nullptr)) {
        Fail(error);
        return false;
    }
    // WriteFile succeeded but wrote less, so there is no last error to report and a disk-full code
    // stands in.
    if (done != count) {
        if (error)
            *error = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool CFile::GetLength(ULONGLONG* length, DWORD* error) const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle.Get(), &size)) {
        Fail(error);
        return false;
    }
    *length = static_cast<ULONGLONG>(size.QuadPart);
    return true;
}

bool CFile::GetStatus(const char* path, CFileStatus& status, DWORD* error) {
    char full[MAX_PATH];
    // GetFullPathNameA returns 0 on failure, or the needed size (at least MAX_PATH) if the buffer
    // is too small; otherwise it returns the length without the terminator. That makes the n + 1
    // bytes copied below fit.
    DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) {
        if (n == 0)
            Fail(error);
        else if (error)
            *error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }

    WIN32_FIND_DATAA data;
    // The handle is needed only for the entry's data, so it is closed at once.
    HANDLE find = FindFirstFileA(path, &data);
    if (find == INVALID_HANDLE_VALUE) {
        Fail(error);
        return false;
    }
    FindClose(find);

    std::memcpy(status.m_szFullName, full, n + 1);
    // Only the low byte of the attributes is kept, so flags above 0xFF are lost.
    status.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
    // For example, high 1 and low 0x10 combine to 0x100000010.
    status.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.m_ctime = CTime(data.ftCreationTime);
    status.m_atime = CTime(data.ftLastAccessTime);
    status.m_mtime = CTime(data.ftLastWriteTime);
    return true;
}

bool CFile::SetStatus(const char* path, const CFileStatus& status, DWORD* error) {
    DWORD current = GetFileAttributesA(path);
    if (current == INVALID_FILE_ATTRIBUTES) {
        Fail(error);
        return false;
    }
    // Only the low byte is compared, matching what GetStatus stores.
    bool changeAttributes = static_cast<BYTE>(current) != status.m_attribute;
    // A read-only file refuses new times: drop the bit first.
    if (changeAttributes && (current & FILE_ATTRIBUTE_READONLY) && !SetFileAttributesA(path, status.m_attribute)) {
        Fail(error);
        return false;
    }

    // A handle is opened only when at least one time is set. Backup semantics let directories open
    // too; a null pointer in SetFileTime leaves that time unchanged.
    if (status.m_ctime.GetTime() || status.m_atime.GetTime() || status.m_mtime.GetTime()) {
        CScopedFile h(CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!h.IsValid()) {
            Fail(error);
            return false;
        }
        FILETIME c = ToFileTime(status.m_ctime), a = ToFileTime(status.m_atime), m = ToFileTime(status.m_mtime);
        BOOL ok = SetFileTime(h.Get(), status.m_ctime.GetTime() ? &c : nullptr, status.m_atime.GetTime() ? &a : nullptr,
                              status.m_mtime.GetTime() ? &m : nullptr);
        if (!ok) {
            Fail(error);
            return false;
        }
    }

    // The attribute byte is written last, after the times, so a read-only bit it carries cannot
    // block them.
    if (changeAttributes && !SetFileAttributesA(path, status.m_attribute)) {
        Fail(error);
        return false;
    }
    return true;
}

bool CFile::Remove(const char* path, DWORD* error) {
    if (!DeleteFileA(path)) {
        Fail(error);
        return false;
    }
    return true;
}

CStdioFile::~CStdioFile() {
    CStdioFile::Close();
}

bool CStdioFile::Open(const char* path, unsigned flags, DWORD* error) {
    Close();
    if (!CFile::Open(path, flags, error))
        return false;

    // Hand the handle to the C run time for its text mode; the stream then owns it.
    bool text = !(flags & typeBinary);
    int mode = (flags & 3) == modeRead ? _O_RDONLY : ((flags & 3) == modeWrite ? _O_WRONLY : _O_RDWR);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_handle.Get()), mode | (text ? _O_TEXT : _O_BINARY));
    // The handle still belongs to m_handle here, so CFile::Close releases it.
    if (fd == -1) {
        CFile::Close();
        if (error)
            *error = ERROR_TOO_MANY_OPEN_FILES;
        return false;
    }
    m_handle.Take(); // the descriptor owns the handle now, and the stream the descriptor
    // For example, modeWrite in text mode builds "w" then "wt"; the longest result, "r+b", fills
    // three of the four bytes.
    const char* how = (flags & 3) == modeRead ? "r" : ((flags & 3) == modeWrite ? "w" : "r+");
    char fmode[4] = {how[0], how[1], 0, 0};
    std::strcat(fmode, text ? "t" : "b");
    m_stream = _fdopen(fd, fmode);
    if (!m_stream) {
        // m_handle has already given up the handle, so closing the descriptor is what releases it.
        _close(fd);
        if (error)
            *error = ERROR_TOO_MANY_OPEN_FILES;
        return false;
    }
    return true;
}

void CStdioFile::Close() {
    if (m_stream) {
        std::fclose(m_stream); // closes the descriptor and the handle
        m_stream = nullptr;
    }
    // After a stream was opened, m_handle is empty, so this closes nothing twice.
    CFile::Close();
}

// Reads in 512-byte pieces and joins them until a newline, so lines of any length come back whole.
// Text mode has already turned CR LF into LF, so only '\n' is stripped. A last line without a
// newline still returns true (for example "abc" at the end); the next call reads nothing and
// returns false.
bool CStdioFile::ReadString(CString& line) {
    line.Empty();
    if (!m_stream)
        return false;
    char chunk[512];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, m_stream)) {
        any = true;
        size_t n = std::strlen(chunk);
        if (n > 0 && chunk[n - 1] == '\n') {
            chunk[n - 1] = '\0';
            line += chunk;
            return true;
        }
        line += chunk;
    }
    return any && !std::ferror(m_stream);
}
