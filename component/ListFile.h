// The viewer's saved connection: list text written as it is (code page 932, CR LF).
#pragma once
#include <string>

namespace nxocx {

bool WriteListFile(const std::wstring& path, const std::wstring& text);

} // namespace nxocx
