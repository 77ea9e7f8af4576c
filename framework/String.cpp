/*
 * Implements CString's text operations on its std::string. Searches, case changes, replacements
 * and right trimming go through the mbcs functions, so they move one character at a time and never
 * match or change a lone trail byte. Left, Right, Mid, Delete and Insert count plain bytes. Format
 * measures with vsnprintf before writing, and GetBuffer and ReleaseBuffer bracket direct writes
 * into the storage.
 */
#include "framework/String.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/Mbcs.h"

int CString::CompareNoCase(const char* s) const {
    // A null argument compares as the empty string.
    if (!s)
        s = "";
    return mbcs::CompareNoCase(m_str.data(), m_str.size(), s, std::strlen(s));
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(m_str.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    if (static_cast<size_t>(count) >= m_str.size())
        return *this;
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    // substr clamps count to the end, so Mid(2, 100) of "abcd" gives "cd".
    if (count <= 0 || static_cast<size_t>(first) >= m_str.size())
        return CString();
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const {
    char sub[2] = {ch, 0};
    // ch is searched as a one-byte pattern, so a trail byte equal to ch is not found; a negative
    // start counts as 0.
    return static_cast<int>(mbcs::Find(m_str.data(), m_str.size(), sub, 1, start < 0 ? 0 : static_cast<size_t>(start)));
}

int CString::Find(const char* sub, int start) const {
    if (!sub)
        return -1;
    return static_cast<int>(
        mbcs::Find(m_str.data(), m_str.size(), sub, std::strlen(sub), start < 0 ? 0 : static_cast<size_t>(start)));
}

int CString::ReverseFind(char ch) const {
    return static_cast<int>(mbcs::ReverseFind(m_str.data(), m_str.size(), ch));
}

CString& CString::MakeUpper() {
    mbcs::ToUpper(&m_str[0], m_str.size());
    return *this;
}

CString& CString::MakeLower() {
    mbcs::ToLower(&m_str[0], m_str.size());
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_str.size() && mbcs::IsSpace(static_cast<unsigned char>(m_str[i])))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    // Read from the start, so that a blank after a lead byte counts as its second byte.
    const size_t n = m_str.size();
    size_t keep = 0;
    for (size_t i = 0; i < n;) {
        size_t len = mbcs::CharLen(m_str.data(), i, n);
        // keep ends after the last double-byte or non-blank character, so "ab  " leaves keep at 2.
        if (len > 1 || !mbcs::IsSpace(static_cast<unsigned char>(m_str[i])))
            keep = i + len;
        i += len;
    }
    m_str.resize(keep);
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

int CString::Replace(const char* from, const char* to) {
    // An empty pattern would be found at the current position without advancing, so it replaces
    // nothing.
    if (!from || !*from)
        return 0;
    if (!to)
        to = "";
    size_t m = std::strlen(from);
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_str.size()) {
        long at = mbcs::Find(m_str.data(), m_str.size(), from, m, i);
        if (at < 0)
            break;
        out.append(m_str, i, static_cast<size_t>(at) - i);
        out += to;
        // Searching resumes after the match, so replaced text is not rescanned: "aaa" with "aa" to
        // "b" gives "ba" and a count of 1.
        i = static_cast<size_t>(at) + m;
        ++count;
    }
    // With no match, the string is left as it was.
    if (count) {
        out.append(m_str, i, std::string::npos);
        m_str.swap(out);
    }
    return count;
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t len = mbcs::CharLen(m_str.data(), i, m_str.size());
        // Only single-byte characters are replaced; a matching trail byte is left alone.
        if (len == 1 && m_str[i] == from) {
            m_str[i] = to;
            ++count;
        }
        i += len;
    }
    return count;
}

int CString::Delete(int index, int count) {
    if (index >= 0 && count > 0 && static_cast<size_t>(index) < m_str.size())
        m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    if (index < 0)
        index = 0;
    if (static_cast<size_t>(index) > m_str.size())
        index = GetLength();
    m_str.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

void CString::FormatV(const char* format, va_list args) {
    va_list copy;
    // The measuring call consumes its va_list, so it works on a copy and args stays unused for the
    // real write.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    m_str.assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_str += tail.m_str;
}

char* CString::GetBuffer(int minLength) {
    // The storage only grows here; writes must stay within the returned length.
    if (minLength > 0 && static_cast<size_t>(minLength) > m_str.size())
        m_str.resize(static_cast<size_t>(minLength));
    return &m_str[0];
}

void CString::ReleaseBuffer(int newLength) {
    // A negative length ends the text at its first null byte, as C-style writers leave it.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_str.c_str()));
    m_str.resize(static_cast<size_t>(newLength));
}
