// Late-bound dispatch calls: typed arguments in, typed results out, everything freed.
// Text crosses the boundary as BSTR converted from and to code page 932.
#pragma once
#include <windows.h>
// (after windows.h)
#include <oleauto.h>

#include <initializer_list>
#include <utility>

#include "framework/String.h"

// Owning holder for a COM interface pointer (or any object with AddRef and Release).
template <class T> class CComRef {
public:
    CComRef() = default;
    explicit CComRef(T* p, bool addRef = true) : m_p(p) {
        if (m_p && addRef)
            m_p->AddRef();
    }
    CComRef(const CComRef& other) : CComRef(other.m_p) {}
    CComRef(CComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CComRef& operator=(CComRef other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CComRef() { Reset(); }

    void Reset() {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // The pointer leaves the holder unreleased.
    T* Detach() { return std::exchange(m_p, nullptr); }
    // For out parameters: releases the current pointer first.
    T** Out() {
        Reset();
        return &m_p;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

private:
    T* m_p = nullptr;
};

// One argument of a call. Build with the factories; the argument owns what it converted.
class CDispArg {
public:
    static CDispArg Text(const char* text); // BSTR from code page 932
    static CDispArg Bool(BOOL value);       // VARIANT_BOOL
    static CDispArg Short(short value);     // VT_I2
    static CDispArg Long(long value);       // VT_I4
    // Out string (VT_BSTR | VT_BYREF): after the call *out holds the returned text, or stays
    // as it was when the callee returned none.
    static CDispArg OutText(CString* out);

    CDispArg(CDispArg&& other) noexcept;
    CDispArg(const CDispArg&) = delete;
    CDispArg& operator=(const CDispArg&) = delete;
    CDispArg& operator=(CDispArg&&) = delete;
    ~CDispArg();

private:
    friend HRESULT DispInvoke(IDispatch*, DISPID, WORD, std::initializer_list<CDispArg>, VARIANT*);
    CDispArg() { VariantInit(&m_value); }
    VARIANT m_value;
    CString* m_out = nullptr;
    mutable BSTR m_outBstr = nullptr;
};

// A result: holds the VARIANT and converts it on request (VariantChangeType).
class CDispResult {
public:
    CDispResult() { VariantInit(&m_value); }
    ~CDispResult() { VariantClear(&m_value); }
    CDispResult(const CDispResult&) = delete;
    CDispResult& operator=(const CDispResult&) = delete;

    VARIANT* Put() {
        VariantClear(&m_value);
        return &m_value;
    }
    const VARIANT& Value() const { return m_value; }
    CString Text() const; // code page 932; empty when not convertible
    BOOL Bool() const;    // FALSE when not convertible
    short Short() const;  // 0 when not convertible
    long Long() const;

private:
    VARIANT m_value;
};

// Calls member `id` with `flags` (DISPATCH_METHOD, DISPATCH_PROPERTYGET, or both); the arguments
// in call order. *result (if given) receives the result (cleared first).
HRESULT DispInvoke(IDispatch* dispatch, DISPID id, WORD flags, std::initializer_list<CDispArg> args, VARIANT* result);

// A method call; result optional.
inline HRESULT DispCall(IDispatch* dispatch, DISPID id, std::initializer_list<CDispArg> args = {},
                        CDispResult* result = nullptr) {
    return DispInvoke(dispatch, id, DISPATCH_METHOD, args, result ? result->Put() : nullptr);
}
// A property get.
inline HRESULT DispGet(IDispatch* dispatch, DISPID id, CDispResult* result) {
    return DispInvoke(dispatch, id, DISPATCH_PROPERTYGET, {}, result ? result->Put() : nullptr);
}

// Typed shorthands: the value on success; `fallback` when the call fails.
CString DispGetText(IDispatch* dispatch, DISPID id, const char* fallback = "");
BOOL DispCallBool(IDispatch* dispatch, DISPID id, std::initializer_list<CDispArg> args = {}, BOOL fallback = FALSE);
short DispCallShort(IDispatch* dispatch, DISPID id, std::initializer_list<CDispArg> args = {}, short fallback = 0);
