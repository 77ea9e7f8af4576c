/*
 * Converts text between code page 932 bytes and UTF-16, and between that text and BSTRs. Each
 * direction first asks the platform for the output length, then converts into a buffer of that
 * size. Null or empty input gives an empty result.
 */
#include "framework/TextCodec.h"

#include <oleauto.h>

#include <cstring>

std::wstring Widen(const char* text, int length) {
    if (!text)
        return std::wstring();
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return std::wstring();
    // With a length given, the call is not NUL-terminated, so any NULs inside are converted and no
    // terminator is counted. A length of -1 was already turned into strlen.
    int n = MultiByteToWideChar(kTextCodePage, 0, text, length, nullptr, 0);
    // A failed sizing call gives 0, so the result is empty rather than sized negative.
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(kTextCodePage, 0, text, length, &out[0], n);
    return out;
}

CString Narrow(const wchar_t* text, int length) {
    if (!text)
        return CString();
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    if (length == 0)
        return CString();
    int n = WideCharToMultiByte(kTextCodePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    CString out;
    if (n > 0) {
        WideCharToMultiByte(kTextCodePage, 0, text, length, out.GetBuffer(n), n, nullptr, nullptr);
        // The length is set to exactly n bytes, not cut at a NUL as -1 would.
        out.ReleaseBuffer(n);
    }
    return out;
}

BSTR AllocBstr(const char* text) {
    std::wstring w = Widen(text);
    return SysAllocStringLen(w.c_str(), static_cast<UINT>(w.size()));
}

CString BstrToText(BSTR text) {
    // SysStringLen keeps any NULs inside the BSTR; the caller still owns and frees the BSTR.
    return text ? Narrow(text, static_cast<int>(SysStringLen(text))) : CString();
}
