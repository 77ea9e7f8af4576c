// Results the test hooks put in place of an operation's own: by operation name, and the item
// names a list's GetItemName answers by row and column.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <utility>

#include "component/DispatchTable.h"
#include "component/Runtime.h"

namespace nxocx {

class COverrides {
public:
    void Set(const std::string& operation, const COverride& value) { m_byName[operation] = value; }
    void SetItemName(short row, short column, bool found, const std::string& name);
    void Clear();
    // Puts the hook's value, if any, in place of the handler's result (and out argument).
    void Apply(const COperation& op, const CCallArgs& args, VARIANT* result) const;

private:
    std::map<std::string, COverride> m_byName;
    std::map<std::pair<short, short>, std::pair<bool, std::string>> m_itemNames;
};

} // namespace nxocx
