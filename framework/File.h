// The framework's file classes: a binary file over a Win32 handle, a text-mode line reader,
// and the status record of a path. Failures come back as results (an error code from
// GetLastError), never as exceptions.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "framework/ScopedHandle.h"
#include "framework/String.h"

// A calendar time as seconds since 1970 (local time converted through the C run time);
// 0 when unset or before 1900.
class CTime {
public:
    CTime() = default;
    explicit CTime(int64_t t) : m_time(t) {}
    // Local calendar time; a year below 1900 gives 0; daylight saving left to the system.
    explicit CTime(const SYSTEMTIME& st);
    // A platform (UTC) file time, converted to local time first; a zero file time gives 0.
    explicit CTime(const FILETIME& ft);
    int64_t GetTime() const { return m_time; }
    friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const CTime& a, const CTime& b) { return a.m_time != b.m_time; }

private:
    int64_t m_time = 0;
};

struct CFileStatus {
    CTime m_ctime;                    // creation
    CTime m_mtime;                    // last write
    CTime m_atime;                    // last access
    ULONGLONG m_size = 0;             // only the low half is relied on
    BYTE m_attribute = 0;             // FILE_ATTRIBUTE_* low byte
    char m_szFullName[MAX_PATH] = {}; // full name, cut to 259 bytes
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path with the flags above; on failure returns false and stores the error.
    virtual bool Open(const char* path, unsigned flags, DWORD* error = nullptr);
    virtual void Close();
    bool IsOpen() const { return m_handle.IsValid(); }
    HANDLE GetHandle() const { return m_handle.Get(); }

    // Reads up to count bytes; bytesRead receives the number read. False on a platform error.
    bool Read(void* buffer, DWORD count, DWORD* bytesRead, DWORD* error = nullptr);
    bool Write(const void* buffer, DWORD count, DWORD* error = nullptr);
    // Length of the open file; false when it cannot be learnt.
    bool GetLength(ULONGLONG* length, DWORD* error = nullptr) const;

    // Status of a path by its directory entry (fails for roots and wildcards).
    static bool GetStatus(const char* path, CFileStatus& status, DWORD* error = nullptr);
    // Sets the attribute byte; times left unchanged where they are 0.
    static bool SetStatus(const char* path, const CFileStatus& status, DWORD* error = nullptr);
    static bool Remove(const char* path, DWORD* error = nullptr);

protected:
    CScopedFile m_handle;
};

// Text-mode reader: CR LF reads as LF, a Ctrl-Z ends the text (the C run time's text mode).
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    ~CStdioFile() override;

    bool Open(const char* path, unsigned flags, DWORD* error = nullptr) override;
    void Close() override;
    bool IsOpen() const { return m_stream != nullptr; }

    // Next line without its line end; false at the end of the text or on a read error.
    bool ReadString(CString& line);

private:
    FILE* m_stream = nullptr;
};
