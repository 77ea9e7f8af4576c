/*
 * Holds test-hook results and patches them over an operation's result after its handler has run.
 * Item-name entries keyed by row and column answer three-argument operations whose first argument
 * is an out text. Name entries are converted to the operation's declared result type.
 */
#include "component/Overrides.h"

namespace nxocx {

void COverrides::SetItemName(short row, short column, bool found, const std::string& name) {
    // A later call for the same row and column replaces the earlier entry.
    m_itemNames[{row, column}] = {found, name};
}

void COverrides::Clear() {
    m_byName.clear();
    m_itemNames.clear();
}

void COverrides::Apply(const COperation& op, const CCallArgs& args, VARIANT* result) const {
    // Arguments 1 and 2 form the row and column key, and the out text is argument 0.
    if (op.id != DISPID_UNKNOWN && op.args.size() == 3 && op.args[0] == EArg::OutText) {
        auto it = m_itemNames.find({args.Short(1), args.Short(2)});
        if (it != m_itemNames.end()) {
            BSTR* out = args.Out(0);
            if (out) {
                // The old out string is freed first; a not-found entry leaves the out text null
                // and the result VARIANT_FALSE.
                SysFreeString(*out);
                *out = it->second.first ? SysAllocString(FromAnsi(it->second.second).c_str()) : nullptr;
            }
            VariantClear(result);
            result->vt = VT_BOOL;
            result->boolVal = it->second.first ? VARIANT_TRUE : VARIANT_FALSE;
        }
    }
    auto it = m_byName.find(op.name);
    if (it == m_byName.end() || op.result == EArg::None)
        return;
    VARIANT given;
    VariantInit(&given);
    if (it->second.isText) {
        std::wstring text = FromAnsi(it->second.text);
        given.vt = VT_BSTR;
        given.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else {
        given.vt = VT_I4;
        given.lVal = it->second.value;
    }
    VARIANT converted;
    VariantInit(&converted);
    // If conversion fails, the handler's result stays. On success converted's contents move into
    // result without being cleared, so result owns any string.
    if (SUCCEEDED(VariantChangeType(&converted, &given, 0, VariantTypeOf(op.result)))) {
        VariantClear(result);
        *result = converted;
    }
    // Frees the BSTR made for text values.
    VariantClear(&given);
}

} // namespace nxocx
