/*
 * Turns MAC address text into six bytes and back, and lays out the Wake-on-LAN magic packet from
 * those six bytes.
 */
#include "rfb/WakeOnLan.h"

#include <cstring>

namespace nxrfb {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool ParseMacText(const std::string& text, uint8_t mac[6]) {
    // Only spaces and tabs are trimmed; empty or all-blank text fails at once.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    const std::string t = text.substr(b, e - b + 1);
    uint8_t out[6];
    if (t.size() == 12) {
        for (int i = 0; i < 6; ++i) {
            int hi = HexValue(t[2 * i]), lo = HexValue(t[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out[i] = static_cast<uint8_t>(hi << 4 | lo);
        }
    } else if (t.size() == 17) {
        // The third character fixes the separator and every later one must match it, so
        // "00-11:22-33-44-55" fails.
        const char sep = t[2];
        if (sep != '-' && sep != ':')
            return false;
        for (int i = 0; i < 6; ++i) {
            int hi = HexValue(t[3 * i]), lo = HexValue(t[3 * i + 1]);
            if (hi < 0 || lo < 0 || (i < 5 && t[3 * i + 2] != sep))
                return false;
            out[i] = static_cast<uint8_t>(hi << 4 | lo);
        }
    } else {
        return false;
    }
    // The result is copied only after all six bytes parsed, so a failure leaves mac as it was.
    std::memcpy(mac, out, 6);
    return true;
}

std::string FormatMac(const uint8_t mac[6]) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 6; ++i) {
        if (i)
            s += '-';
        // Upper-case hex, high nibble first: 0x0A gives "0A".
        s += digits[mac[i] >> 4];
        s += digits[mac[i] & 15];
    }
    return s;
}

void BuildMagicPacket(const uint8_t mac[6], uint8_t out[kMagicPacketBytes]) {
    // Six 0xFF bytes plus sixteen copies of six bytes fill exactly the 102 bytes.
    std::memset(out, 0xFF, 6);
    for (int i = 0; i < 16; ++i)
        std::memcpy(out + 6 + 6 * i, mac, 6);
}

} // namespace nxrfb
