// CString: the framework's byte string, text in code page 932.
// Searching, trimming and case mapping treat double-byte characters as units, so a trail
// byte is never taken for a backslash or a letter. Pure: no platform headers.
#pragma once
#include <cstdarg>
#include <string>

#if defined(__MINGW32__)
#define NX_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define NX_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define NX_PRINTF(f, a)
#endif

class CString {
public:
    CString() = default;
    CString(const char* s) : m_str(s ? s : "") {}
    CString(const char* s, int length) : m_str(s ? std::string(s, s + (length < 0 ? 0 : length)) : std::string()) {}
    CString(const std::string& s) : m_str(s) {}
    CString(char ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }
    const std::string& Str() const { return m_str; }
    char GetAt(int i) const { return m_str[static_cast<size_t>(i)]; }
    void SetAt(int i, char ch) { m_str[static_cast<size_t>(i)] = ch; }

    CString& operator=(const char* s) {
        m_str = s ? s : "";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s)
            m_str += s;
        return *this;
    }
    CString& operator+=(char ch) {
        m_str += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_str + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_str); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_str + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    int Compare(const char* s) const { return m_str.compare(s ? s : ""); }
    // ASCII letters compared without case; double-byte characters exactly.
    int CompareNoCase(const char* s) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Offsets of characters (never a trail byte); -1 when absent.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;

    CString& MakeUpper();
    CString& MakeLower();
    // White space: bytes 0x09-0x0D and 0x20.
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(const char* from, const char* to);
    int Replace(char from, char to);
    int Delete(int index, int count = 1);
    int Insert(int index, const char* s);

    void Format(const char* format, ...) NX_PRINTF(2, 3);
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) NX_PRINTF(2, 3);

    // Direct access for platform calls that write text: GetBuffer(n) gives room for n bytes
    // and a terminator; ReleaseBuffer(-1) cuts at the first NUL.
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string m_str;
};
