// Windows keys to X keysyms and to the scancodes of the QEMU key extension.
#pragma once
#include <cstdint>

namespace nxrfb {

// The keysym for a virtual-key code, for the keys that do not produce a character (the
// driver sends those through KeysymFromCodePoint). Space, digits and letters give ' ', '0'-'9'
// and 'a'-'z', for when the character is a control character (Ctrl+A). extended is the
// lParam extended-key bit; altGr says the right Alt key acts as AltGr. The plain Shift code
// gives Shift_L: the driver tells left from right by VK_LSHIFT / VK_RSHIFT. Returns 0 for
// keys without a keysym.
uint32_t KeysymFromVirtualKey(unsigned vk, bool extended, bool altGr = false);

// Latin-1 characters are their own keysyms; other code points are 0x01000000 + code point.
// Control characters, surrogates and values beyond U+10FFFF give 0.
uint32_t KeysymFromCodePoint(uint32_t codePoint);

// The XT scancode the QEMU extension wants: the scan code of lParam bits 16-23, with the high
// bit set for keys that carry the 0xE0 prefix. 0 for scan code 0.
uint32_t QemuScancode(unsigned scanCode, bool extended);

} // namespace nxrfb
