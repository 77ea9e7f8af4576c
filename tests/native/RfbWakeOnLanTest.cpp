// MAC address text, the magic packet, and the UTF-8 check for desktop names.
#include <gtest/gtest.h>

#include <cstring>

#include "rfb/TextRules.h"
#include "rfb/WakeOnLan.h"

using namespace nxrfb;

// The accepted forms use dashes, colons or bare hex, in any letter case, and may have spaces at
// either end. The rejected forms have the wrong number of groups, mixed separators, non-hex
// digits, an odd digit count, space separators or groups of uneven width.
TEST(RfbWakeOnLan, MacTextForms) {
    const uint8_t want[6] = {0x00, 0x11, 0x22, 0xAA, 0xbb, 0xFF};
    for (const char* text : {"00-11-22-AA-BB-FF", "00:11:22:aa:bb:ff", "001122AabBfF", " 00-11-22-aa-bb-ff "}) {
        uint8_t mac[6] = {};
        ASSERT_TRUE(ParseMacText(text, mac)) << text;
        EXPECT_EQ(0, memcmp(mac, want, 6)) << text;
    }
    for (const char* text : {"", "00-11-22-33-44", "00-11-22-33-44-55-66", "00-11:22-33-44-55", "0011223344GG",
                             "00112233445", "00 11 22 33 44 55", "0-11-22-33-44-555"}) {
        // The buffer starts with nonzero bytes so the check below can show that a failed parse
        // leaves the output unwritten; only the first byte is checked.
        uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(ParseMacText(text, mac)) << text;
        EXPECT_EQ(mac[0], 1) << "untouched on failure";
    }
    // FormatMac writes uppercase hex pairs joined by dashes.
    EXPECT_EQ(FormatMac(want), "00-11-22-AA-BB-FF");
}

TEST(RfbWakeOnLan, MagicPacketBytes) {
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // One extra byte past kMagicPacketBytes holds a guard value, and it must survive
    // BuildMagicPacket, so the builder writes nothing beyond the packet length.
    uint8_t packet[kMagicPacketBytes + 1];
    packet[kMagicPacketBytes] = 0xA5; // guard
    BuildMagicPacket(mac, packet);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(packet[i], 0xFF);
    // Sixteen copies of the MAC follow the six 0xFF bytes, so repetition r starts at offset 6 +
    // 6*r, and the last one (r = 15) starts at 96.
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(0, memcmp(packet + 6 + 6 * r, mac, 6)) << "repetition " << r;
    EXPECT_EQ(packet[kMagicPacketBytes], 0xA5);
}

TEST(RfbTextRules, Utf8) {
    struct SCase {
        const char* bytes;
        bool valid;
    };
    const SCase cases[] = {
        {"plain", true},
        {"\xE3\x83\x87\xE3\x82\xB9\xE3\x82\xAF", true}, // デスク
        {"\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xE9", false},             // Latin-1 é
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE3\x83", false},         // cut short
        {"\x80", false},
        {"\xFF", false},
    };
    // strlen gives the right length because no case contains a zero byte.
    for (const SCase& c : cases)
        EXPECT_EQ(IsValidUtf8(reinterpret_cast<const uint8_t*>(c.bytes), strlen(c.bytes)), c.valid) << c.bytes;
}
