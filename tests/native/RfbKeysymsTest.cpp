// Windows keys to keysyms, code points to keysyms, and scan codes for the QEMU extension.
#include <gtest/gtest.h>

#include "rfb/Keysyms.h"

using namespace nxrfb;

TEST(RfbKeysyms, VirtualKeys) {
    struct SCase {
        unsigned vk;
        bool extended;
        bool altGr;
        uint32_t keysym;
    };
    const SCase cases[] = {
        {0x08, false, false, 0xff08}, // Backspace
        {0x09, false, false, 0xff09}, // Tab
        {0x0D, false, false, 0xff0d}, // Return
        {0x0D, true, false, 0xff8d},  // keypad Enter
        {0x1B, false, false, 0xff1b}, // Escape
        {0x21, true, false, 0xff55},  // Page Up
        {0x22, true, false, 0xff56},  // Page Down
        {0x23, true, false, 0xff57},  // End
        {0x24, true, false, 0xff50},  // Home
        {0x25, true, false, 0xff51},  // arrows
        {0x26, true, false, 0xff52},
        {0x27, true, false, 0xff53},
        {0x28, true, false, 0xff54},
        {0x2D, true, false, 0xff63},  // Insert
        {0x2E, true, false, 0xffff},  // Delete
        {0x70, false, false, 0xffbe}, // F1
        {0x7B, false, false, 0xffc9}, // F12
        {0x87, false, false, 0xffd5}, // F24
        {0x60, false, false, 0xffb0}, // keypad 0
        {0x69, false, false, 0xffb9}, // keypad 9
        {0x6A, false, false, 0xffaa}, // keypad *
        {0x6B, false, false, 0xffab}, // keypad +
        {0x6D, false, false, 0xffad}, // keypad -
        {0x6E, false, false, 0xffae}, // keypad .
        {0x6F, true, false, 0xffaf},  // keypad /
        {0xA0, false, false, 0xffe1}, // Shift_L
        {0xA1, false, false, 0xffe2}, // Shift_R
        {0x11, false, false, 0xffe3}, // Control_L
        {0x11, true, false, 0xffe4},  // Control_R
        {0xA2, false, false, 0xffe3},
        {0xA3, true, false, 0xffe4},
        {0x12, false, false, 0xffe9}, // Alt_L
        {0x12, true, false, 0xffea},  // Alt_R
        {0x12, true, true, 0xfe03},   // AltGr: ISO_Level3_Shift
        {0xA5, true, true, 0xfe03},
        {0xA4, false, true, 0xffe9},  // the left Alt stays Alt even with AltGr on the right
        {0x5B, true, false, 0xffeb},  // Super_L
        {0x5C, true, false, 0xffec},  // Super_R
        {0x5D, true, false, 0xff67},  // Menu
        {0x14, false, false, 0xffe5}, // Caps_Lock
        {0x90, true, false, 0xff7f},  // Num_Lock
        // Japanese keys.
        {0xF3, false, false, 0xff2a}, // 半角/全角: Zenkaku_Hankaku
        {0xF4, false, false, 0xff2a},
        {0x19, false, false, 0xff2a}, // Kanji
        {0x1C, false, false, 0xff23}, // 変換: Henkan_Mode
        {0x1D, false, false, 0xff22}, // 無変換: Muhenkan
        {0xF2, false, false, 0xff27}, // カタカナ/ひらがな: Hiragana_Katakana
        {0x15, false, false, 0xff27}, // Kana
        {0xF0, false, false, 0xff30}, // 英数: Eisu_toggle
        // Space, digits and letters, for control characters; nothing for unknown codes.
        {0x20, false, false, 0x20},
        {0x30, false, false, 0x30},
        {0x39, false, false, 0x39},
        {0x41, false, false, 0x61},
        {0x5A, false, false, 0x7a},
        {0xBA, false, false, 0},
        {0x00, false, false, 0},
        {0xFF, false, false, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(KeysymFromVirtualKey(c.vk, c.extended, c.altGr), c.keysym)
            << std::hex << "vk 0x" << c.vk << " extended " << c.extended;
}

TEST(RfbKeysyms, CodePoints) {
    EXPECT_EQ(KeysymFromCodePoint('a'), 0x61u);
    EXPECT_EQ(KeysymFromCodePoint('~'), 0x7eu);
    EXPECT_EQ(KeysymFromCodePoint(0xE9), 0xe9u);         // é: Latin-1 is its own keysym
    EXPECT_EQ(KeysymFromCodePoint(0xA5), 0xa5u);         // ¥
    EXPECT_EQ(KeysymFromCodePoint(0x3042), 0x01003042u); // あ
    EXPECT_EQ(KeysymFromCodePoint(0x20AC), 0x010020acu); // €
    EXPECT_EQ(KeysymFromCodePoint(0x1F600), 0x0101f600u);
    EXPECT_EQ(KeysymFromCodePoint(0x0D), 0u);
    EXPECT_EQ(KeysymFromCodePoint(0x7F), 0u);
    EXPECT_EQ(KeysymFromCodePoint(0x85), 0u);
    EXPECT_EQ(KeysymFromCodePoint(0xD800), 0u);
    EXPECT_EQ(KeysymFromCodePoint(0x110000), 0u);
}

TEST(RfbKeysyms, QemuScancodes) {
    EXPECT_EQ(QemuScancode(0x1E, false), 0x1Eu); // A
    EXPECT_EQ(QemuScancode(0x1D, false), 0x1Du); // left Ctrl
    EXPECT_EQ(QemuScancode(0x1D, true), 0x9Du);  // right Ctrl: E0 1D
    EXPECT_EQ(QemuScancode(0x48, true), 0xC8u);  // Up: E0 48
    EXPECT_EQ(QemuScancode(0x29, false), 0x29u); // 半角/全角
    EXPECT_EQ(QemuScancode(0x70, false), 0x70u); // カタカナ/ひらがな
    EXPECT_EQ(QemuScancode(0, false), 0u);
}
