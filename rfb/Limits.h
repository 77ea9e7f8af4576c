// Limits on everything a server may announce. Each is checked before anything is allocated
// or copied; a server beyond one ends the connection with a protocol error.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nxrfb {

constexpr int kMaxDesktopSide = 16384;
constexpr uint32_t kMaxNameBytes = 64 * 1024;
constexpr uint32_t kMaxCutTextBytes = 1024 * 1024;
constexpr uint32_t kMaxReasonBytes = 64 * 1024;
constexpr int kMaxCursorSide = 1024;
constexpr uint32_t kMaxRreSubrects = 4 * 1024 * 1024;
constexpr uint32_t kMaxZrleBytes = 64 * 1024 * 1024; // one ZRLE rectangle, compressed
constexpr uint32_t kMaxTightBytes = 4 * 1024 * 1024; // the compact length cannot say more
constexpr uint32_t kMaxColourMapEntries = 256;

} // namespace nxrfb
