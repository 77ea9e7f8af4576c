#include "rfb/HostText.h"

namespace nxrfb {

bool ParseHostText(const std::string&, std::string&, int&) { return false; }
bool IsLoopbackLiteral(const std::string&) { return false; }
bool ParseIpv6(const std::string&, uint8_t[16]) { return false; }
bool ParseIpv4(const std::string&, uint8_t[4]) { return false; }

} // namespace nxrfb
