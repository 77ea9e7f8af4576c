/*
 * Maps Windows key events to X keysyms and to the scancodes of the QEMU key extension.
 * KeysymFromVirtualKey first settles the modifier keys whose keysym depends on the extended bit or
 * on AltGr. It then handles the contiguous ranges (space, digits, letters, function keys, numpad
 * digits) by arithmetic and falls back to a linear search of a fixed table. KeysymFromCodePoint
 * and QemuScancode are separate pure functions with no shared state.
 */
#include "rfb/Keysyms.h"

namespace nxrfb {

namespace {

// The virtual-key codes we translate (the platform's values).
enum : unsigned {
    kVkCancel = 0x03,
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkClear = 0x0C,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkPause = 0x13,
    kVkCapital = 0x14,
    kVkKana = 0x15,
    kVkKanji = 0x19,
    kVkEscape = 0x1B,
    kVkConvert = 0x1C,
    kVkNonConvert = 0x1D,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkSnapshot = 0x2C,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkLWin = 0x5B,
    kVkRWin = 0x5C,
    kVkApps = 0x5D,
    kVkNumpad0 = 0x60,
    kVkNumpad9 = 0x69,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSeparator = 0x6C,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkF24 = 0x87,
    kVkNumLock = 0x90,
    kVkScroll = 0x91,
    kVkLShift = 0xA0,
    kVkRShift = 0xA1,
    kVkLControl = 0xA2,
    kVkRControl = 0xA3,
    kVkLMenu = 0xA4,
    kVkRMenu = 0xA5,
    kVkOemAttn = 0xF0, // 英数 on Japanese keyboards
    kVkOemCopy = 0xF2, // カタカナ/ひらがな
    kVkOemAuto = 0xF3, // 半角/全角
    kVkOemEnlw = 0xF4, // 半角/全角
};

// One row of the fallback lookup: a virtual-key code and the keysym sent for it. No vk appears
// twice in the table, so the first match of the scan is the only one.
struct SKeyRow {
    unsigned vk;
    uint32_t keysym;
};

// Keys outside the switch and the arithmetic ranges. Different virtual keys may share one keysym:
// kVkKanji, kVkOemAuto and kVkOemEnlw give the same value. The order of the rows does not matter.
const SKeyRow kTable[] = {
    {kVkCancel, 0xff6b},   {kVkBack, 0xff08},     {kVkTab, 0xff09},        {kVkClear, 0xff0b},
    {kVkPause, 0xff13},    {kVkCapital, 0xffe5},  {kVkKana, 0xff27},       {kVkKanji, 0xff2a},
    {kVkEscape, 0xff1b},   {kVkConvert, 0xff23},  {kVkNonConvert, 0xff22}, {kVkPrior, 0xff55},
    {kVkNext, 0xff56},     {kVkEnd, 0xff57},      {kVkHome, 0xff50},       {kVkLeft, 0xff51},
    {kVkUp, 0xff52},       {kVkRight, 0xff53},    {kVkDown, 0xff54},       {kVkSnapshot, 0xff61},
    {kVkInsert, 0xff63},   {kVkDelete, 0xffff},   {kVkLWin, 0xffeb},       {kVkRWin, 0xffec},
    {kVkApps, 0xff67},     {kVkMultiply, 0xffaa}, {kVkAdd, 0xffab},        {kVkSeparator, 0xffac},
    {kVkSubtract, 0xffad}, {kVkDecimal, 0xffae},  {kVkDivide, 0xffaf},     {kVkNumLock, 0xff7f},
    {kVkScroll, 0xff14},   {kVkLShift, 0xffe1},   {kVkRShift, 0xffe2},     {kVkLControl, 0xffe3},
    {kVkRControl, 0xffe4}, {kVkLMenu, 0xffe9},    {kVkOemAttn, 0xff30},    {kVkOemCopy, 0xff27},
    {kVkOemAuto, 0xff2a},  {kVkOemEnlw, 0xff2a},
};

} // namespace

uint32_t KeysymFromVirtualKey(unsigned vk, bool extended, bool altGr) {
    // Checked before the ranges and the table because these results depend on extended or altGr;
    // kVkRMenu is left out of the table for the same reason.
    switch (vk) {
    case kVkReturn:
        return extended ? 0xff8d : 0xff0d; // KP_Enter : Return
    case kVkShift:
        return 0xffe1; // which shift the platform tells through VK_LSHIFT / VK_RSHIFT
    case kVkControl:
        return extended ? 0xffe4 : 0xffe3;
    case kVkMenu:
        // Menu with the extended bit is the right Alt, so it makes the same AltGr choice as
        // kVkRMenu; without the bit it is the left Alt.
        return extended ? (altGr ? 0xfe03 : 0xffea) : 0xffe9;
    case kVkRMenu:
        return altGr ? 0xfe03 : 0xffea; // ISO_Level3_Shift : Alt_R
    default:
        break;
    }
    // These virtual-key codes equal their ASCII characters, so they are returned unchanged.
    if (vk == ' ' || (vk >= '0' && vk <= '9'))
        return vk;
    // Letter keys report upper case and the lower-case keysym is sent, e.g. 'C' (0x43) gives 'c'
    // (0x63).
    if (vk >= 'A' && vk <= 'Z')
        return vk - 'A' + 'a';
    // F1 to F24 are consecutive in both code spaces, e.g. F5 (0x74) gives 0xffbe + 4 = 0xffc2.
    if (vk >= kVkF1 && vk <= kVkF24)
        return 0xffbe + (vk - kVkF1);
    if (vk >= kVkNumpad0 && vk <= kVkNumpad9)
        return 0xffb0 + (vk - kVkNumpad0);
    // Linear scan of about forty rows; a key that matches no row falls through to 0.
    for (const SKeyRow& row : kTable)
        if (row.vk == vk)
            return row.keysym;
    return 0;
}

uint32_t KeysymFromCodePoint(uint32_t cp) {
    // C0 controls (below 0x20), DEL and the C1 range 0x7f-0x9f give 0.
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0))
        return 0;
    if (cp <= 0xff)
        return cp;
    if ((cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return 0;
    // Code points above Latin-1 are offset, e.g. U+20AC gives 0x010020AC.
    return 0x01000000u + cp;
}

uint32_t QemuScancode(unsigned scanCode, bool extended) {
    // Drops the release bit, so press and release give the same code; scan codes 0 and 0x80 both
    // end as 0 here.
    scanCode &= 0x7f;
    if (scanCode == 0)
        return 0;
    // Extended keys get the high bit, e.g. scan code 0x48 with extended gives 0xC8.
    return extended ? (0x80u | scanCode) : scanCode;
}

} // namespace nxrfb
