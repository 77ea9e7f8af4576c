#include "rfb/Keysyms.h"

namespace nxrfb {

uint32_t KeysymFromVirtualKey(unsigned, bool, bool) { return 0; }
uint32_t KeysymFromCodePoint(uint32_t) { return 0; }
uint32_t QemuScancode(unsigned, bool) { return 0; }

} // namespace nxrfb
