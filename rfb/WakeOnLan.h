// Wake-on-LAN: the MAC address text and the magic packet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace nxrfb {

constexpr size_t kMagicPacketBytes = 102;

// "00-11-22-33-44-55", "00:11:22:33:44:55" or "001122334455" (hex in either case; blanks
// around are ignored). Returns 0 and leaves mac untouched for anything else.
bool ParseMacText(const std::string& text, uint8_t mac[6]);
std::string FormatMac(const uint8_t mac[6]); // "00-11-22-33-44-55"

// Six 0xFF bytes and then the MAC sixteen times.
void BuildMagicPacket(const uint8_t mac[6], uint8_t out[kMagicPacketBytes]);

} // namespace nxrfb
