/*
 * Wraps IDispatch::Invoke. Factory-built CDispArg objects own their converted VARIANTs, and
 * DispInvoke copies them shallowly into reversed DISPPARAMS, wires out-string slots, invokes, and
 * copies returned text back. CDispResult converts a returned VARIANT to the type asked for. The
 * typed shorthands return a caller-supplied fallback when the call fails.
 */
#include "framework/Dispatch.h"

#include <vector>

#include "framework/TextCodec.h"

CDispArg CDispArg::Text(const char* text) {
    CDispArg arg;
    arg.m_value.vt = VT_BSTR;
    arg.m_value.bstrVal = AllocBstr(text ? text : "");
    return arg;
}

CDispArg CDispArg::Bool(BOOL value) {
    CDispArg arg;
    arg.m_value.vt = VT_BOOL;
    arg.m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return arg;
}

CDispArg CDispArg::Short(short value) {
    CDispArg arg;
    arg.m_value.vt = VT_I2;
    arg.m_value.iVal = value;
    return arg;
}

CDispArg CDispArg::Long(long value) {
    CDispArg arg;
    arg.m_value.vt = VT_I4;
    arg.m_value.lVal = value;
    return arg;
}

CDispArg CDispArg::OutText(CString* out) {
    CDispArg arg;
    arg.m_out = out;
    arg.m_value.vt = VT_BSTR | VT_BYREF; // pbstrVal is set at the call, to the argument's slot
    return arg;
}

// Moving leaves the source empty (VARIANT reset, pointers null), so its destructor frees nothing
// the new object now owns.
CDispArg::CDispArg(CDispArg&& other) noexcept : m_value(other.m_value), m_out(other.m_out), m_outBstr(other.m_outBstr) {
    VariantInit(&other.m_value);
    other.m_out = nullptr;
    other.m_outBstr = nullptr;
}

CDispArg::~CDispArg() {
    if (m_outBstr)
        SysFreeString(m_outBstr);
    // A by-reference value does not own what it points to; the out string is freed through
    // m_outBstr instead.
    if (!(m_value.vt & VT_BYREF))
        VariantClear(&m_value);
}

HRESULT DispInvoke(IDispatch* dispatch, DISPID id, WORD flags, std::initializer_list<CDispArg> args, VARIANT* result) {
    if (result)
        VariantClear(result);
    if (!dispatch)
        return E_POINTER;
    // Shallow copies, last argument first; the CDispArg objects keep ownership.
    std::vector<VARIANT> values(args.size());
    size_t slot = args.size();
    for (const CDispArg& arg : args) {
        // Invoke expects positional arguments rightmost first. For (a, b, c), a goes to values[2]
        // and c to values[0].
        VARIANT& value = values[--slot];
        value = arg.m_value;
        if (arg.m_out) {
            // A string left from an earlier call with the same argument is freed before the slot
            // is handed out again.
            if (arg.m_outBstr) {
                SysFreeString(arg.m_outBstr);
                arg.m_outBstr = nullptr;
            }
            // The callee writes its string into the argument's own slot. That is why m_outBstr is
            // mutable: the initializer_list gives only const access.
            value.pbstrVal = &arg.m_outBstr;
        }
    }
    DISPPARAMS params = {values.empty() ? nullptr : values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    EXCEPINFO excep = {};
    UINT argErr = 0;
    HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &excep, &argErr);
    // With DISP_E_EXCEPTION the callee fills the EXCEPINFO strings, which the caller must free;
    // they are dropped, not reported.
    if (hr == DISP_E_EXCEPTION) {
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    for (const CDispArg& arg : args) {
        if (arg.m_out && arg.m_outBstr) {
            // On failure *out keeps its old value, yet the returned string is still freed.
            if (SUCCEEDED(hr))
                *arg.m_out = BstrToText(arg.m_outBstr);
            SysFreeString(arg.m_outBstr);
            arg.m_outBstr = nullptr;
        }
    }
    return hr;
}

CString CDispResult::Text() const {
    VARIANT converted;
    VariantInit(&converted);
    CString text;
    // The conversion goes into a separate VARIANT, leaving the held value unchanged. The converted
    // BSTR is freed after it is copied into text.
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_BSTR)))
        text = BstrToText(converted.bstrVal);
    VariantClear(&converted);
    return text;
}

BOOL CDispResult::Bool() const {
    VARIANT converted;
    VariantInit(&converted);
    BOOL value = FALSE;
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_BOOL)))
        value = converted.boolVal != VARIANT_FALSE;
    return value;
}

short CDispResult::Short() const {
    VARIANT converted;
    VariantInit(&converted);
    short value = 0;
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_I2)))
        value = converted.iVal;
    return value;
}

long CDispResult::Long() const {
    VARIANT converted;
    VariantInit(&converted);
    long value = 0;
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_I4)))
        value = converted.lVal;
    return value;
}

CString DispGetText(IDispatch* dispatch, DISPID id, const char* fallback) {
    CDispResult result;
    // The fallback is used only when the property get fails. A successful get whose value does not
    // convert yields an empty string, not the fallback.
    return SUCCEEDED(DispGet(dispatch, id, &result)) ? result.Text() : CString(fallback);
}

BOOL DispCallBool(IDispatch* dispatch, DISPID id, std::initializer_list<CDispArg> args, BOOL fallback) {
    CDispResult result;
    return SUCCEEDED(DispCall(dispatch, id, args, &result)) ? result.Bool() : fallback;
}

short DispCallShort(IDispatch* dispatch, DISPID id, std::initializer_list<CDispArg> args, short fallback) {
    CDispResult result;
    return SUCCEEDED(DispCall(dispatch, id, args, &result)) ? result.Short() : fallback;
}
