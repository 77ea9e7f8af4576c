/*
 * Supports the controls' dispatch tables: coercing a call's DISPPARAMS to a row's argument kinds,
 * building the journal line of a call, and finding a row by id or name. Coerce fills a CCallArgs
 * that owns its converted variants and points its out slots into the caller's variants. FormatCall
 * reads those values by index, so it needs a CCallArgs that Coerce filled successfully.
 */
#include "component/DispatchTable.h"

#include "framework/TextCodec.h"

namespace nxocx {

CCallArgs::~CCallArgs() {
    // Clears each converted variant, freeing strings VariantChangeType made; out slots belong to
    // the caller and are left alone.
    for (VARIANT& v : m_values)
        VariantClear(&v);
}

std::wstring CCallArgs::Text(size_t i) const {
    BSTR b = m_values[i].bstrVal;
    // A null BSTR reads as empty; the length comes from SysStringLen, so embedded nulls are kept.
    return b ? std::wstring(b, SysStringLen(b)) : std::wstring();
}

VARTYPE VariantTypeOf(EArg kind) {
    // Every kind other than Text, Bool and Short maps to VT_I4.
    return kind == EArg::Text ? VT_BSTR : kind == EArg::Bool ? VT_BOOL : kind == EArg::Short ? VT_I2 : VT_I4;
}

std::string QuoteText(const std::wstring& text) {
    return "\"" + ToAnsi(text) + "\"";
}

HRESULT COperation::Coerce(DISPPARAMS* params, CCallArgs* coerced, UINT* argErr) const {
    // A null params counts as no arguments; for a row with none, the loop never reads it.
    UINT given = params ? params->cArgs : 0;
    if (given != args.size())
        return DISP_E_BADPARAMCOUNT;
    if (params && params->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    // Every slot is initialised before any conversion, so the destructor can clear all of them
    // after an early return.
    coerced->m_values.resize(args.size());
    coerced->m_outs.resize(args.size(), nullptr);
    for (VARIANT& v : coerced->m_values)
        VariantInit(&v);
    for (size_t i = 0; i < args.size(); ++i) {
        // With three given, call argument 0 is rgvarg[2] and argument 2 is rgvarg[0].
        VARIANT* in = &params->rgvarg[given - 1 - i]; // arguments arrive last first
        if (args[i] == EArg::OutText) {
            VARIANT* target = in;
            // A by-reference VARIANT is unwrapped one level; the BSTR's address is kept so the
            // handler writes the caller's own string.
            if (target->vt == (VT_VARIANT | VT_BYREF) && target->pvarVal)
                target = target->pvarVal;
            if (target->vt == (VT_BSTR | VT_BYREF) && target->pbstrVal) {
                coerced->m_outs[i] = target->pbstrVal;
                continue;
            }
            if (argErr)
                *argErr = given - 1 - static_cast<UINT>(i);
            return DISP_E_TYPEMISMATCH;
        }
        if (FAILED(VariantChangeType(&coerced->m_values[i], in, 0, VariantTypeOf(args[i])))) {
            if (argErr)
                *argErr = given - 1 - static_cast<UINT>(i);
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

std::string COperation::FormatCall(const std::string& prefix, const CCallArgs& coerced) const {
    std::string line = prefix + " " + name;
    if (property)
        return line;
    line += "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            line += ",";
        switch (args[i]) {
        case EArg::Text:
            line += QuoteText(coerced.Text(i));
            break;
        case EArg::Bool:
            line += coerced.Bool(i) ? "TRUE" : "FALSE";
            break;
        case EArg::Short:
            line += std::to_string(coerced.Short(i));
            break;
        case EArg::Long:
            line += std::to_string(coerced.Long(i));
            break;
        case EArg::OutText:
            line += "out";
            break;
        case EArg::None:
            break;
        }
    }
    return line + ")";
}

const COperation* FindOperation(const std::vector<COperation>& table, DISPID id) {
    for (const COperation& op : table) {
        if (op.id == id)
            return &op;
    }
    return nullptr;
}

const COperation* FindOperation(const std::vector<COperation>& table, const char* name) {
    for (const COperation& op : table) {
        // The first row whose name matches without case wins: "connect" finds a row named Connect.
        if (lstrcmpiA(name, op.name) == 0)
            return &op;
    }
    return nullptr;
}

} // namespace nxocx
