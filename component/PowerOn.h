// Remote power-on (Wake-on-LAN) and the MAC addresses the component remembers per host, under
// its own per-user key.
#pragma once
#include <string>

#include "component/Dialogs.h"

namespace nxocx {

constexpr wchar_t kDefaultWakeAddress[] = L"255.255.255.255";
constexpr int kDefaultWakePort = 9;

// Sends the magic packet the fields describe. On failure *error says why (Japanese).
bool SendWakeOnLan(const SPowerOnFields& fields, std::wstring* error);

// The MAC last learned for the host ("00-11-22-33-44-55"), or empty.
std::wstring RecallMac(const std::wstring& host);
void RememberMac(const std::wstring& host, const std::wstring& mac);

// The MAC of an IPv4 peer on the local subnet (ARP), or empty. address in network order.
std::wstring LearnMac(unsigned long address);

} // namespace nxocx
