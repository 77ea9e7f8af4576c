/*
 * Loads string resources from the executable and converts them to code page 932 text.
 */
#include "framework/Resource.h"

#include "framework/TextCodec.h"

HINSTANCE GetResourceHandle() {
    return GetModuleHandleW(nullptr);
}

BOOL LoadResString(UINT id, CString& out) {
    const wchar_t* text = nullptr;
    // A buffer length of 0 makes LoadStringW hand back a read-only pointer to unterminated text,
    // so n bounds the copy.
    int n = LoadStringW(GetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) {
        out.Empty();
        return FALSE;
    }
    out = Narrow(text, n);
    return TRUE;
}

CString LoadResString(UINT id) {
    CString s;
    LoadResString(id, s);
    return s;
}
