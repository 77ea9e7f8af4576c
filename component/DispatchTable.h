// The dispatch table of a control: each row holds an operation's signature (id, name, property
// or method, argument and result kinds) and its handler, so the two cannot disagree. Also the
// argument conversion and the journal line of a call.
#pragma once
#include <windows.h>
// (after windows.h)
#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

namespace nxocx {

class CControlBase;

// Argument and result kinds of the dispatch table.
enum class EArg { None, Text, Bool, Short, Long, OutText };

// The coerced arguments of one call, in call order.
class CCallArgs {
public:
    std::wstring Text(size_t i) const;
    bool Bool(size_t i) const { return m_values[i].boolVal != VARIANT_FALSE; }
    short Short(size_t i) const { return m_values[i].iVal; }
    long Long(size_t i) const { return m_values[i].lVal; }
    BSTR* Out(size_t i) const { return m_outs[i]; }
    size_t Count() const { return m_values.size(); }

    ~CCallArgs();
    CCallArgs() = default;
    CCallArgs(const CCallArgs&) = delete;
    CCallArgs& operator=(const CCallArgs&) = delete;

private:
    friend struct COperation;
    std::vector<VARIANT> m_values;
    std::vector<BSTR*> m_outs;
};

// One row: the signature and the handler. The handler gets the control, the arguments already
// coerced to the row's kinds, and the result preset to VT_EMPTY.
struct COperation {
    using FHandler = std::function<void(CControlBase&, const CCallArgs&, VARIANT*)>;

    DISPID id;
    const char* name;
    bool property; // a property get: journalled without parentheses
    EArg result;
    std::vector<EArg> args; // in call order
    FHandler handler;

    // The caller's arguments (last first, as they arrive) coerced to the row's kinds.
    HRESULT Coerce(DISPPARAMS* params, CCallArgs* coerced, UINT* argErr) const;
    // The journal line of a call: `Viewer#1 Connect(TRUE)`, or `List#1 ItemName` for a property.
    std::string FormatCall(const std::string& prefix, const CCallArgs& coerced) const;
};

// Rows whose handlers take the derived control itself.
template <class TControl> struct TOperationRows {
    using FHandler = void (*)(TControl&, const CCallArgs&, VARIANT*);
    static COperation Row(DISPID id, const char* name, bool property, EArg result, std::vector<EArg> args,
                          FHandler handler) {
        return {id,
                name,
                property,
                result,
                std::move(args),
                [handler](CControlBase& control, const CCallArgs& coerced, VARIANT* value) {
                    handler(static_cast<TControl&>(control), coerced, value);
                }};
    }
};

// The row of an id or a name (names compare without case), or null.
const COperation* FindOperation(const std::vector<COperation>& table, DISPID id);
const COperation* FindOperation(const std::vector<COperation>& table, const char* name);

// The variant type of a kind (Text, Bool, Short, Long).
VARTYPE VariantTypeOf(EArg kind);

// Journal form of a text: in double quotes, code page 932.
std::string QuoteText(const std::wstring& text);

} // namespace nxocx
