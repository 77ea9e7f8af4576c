// Checks on text that comes from a server.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nxrfb {

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(const uint8_t* data, size_t len);

} // namespace nxrfb
