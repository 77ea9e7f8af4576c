/*
 * Builds and sends Wake-on-LAN magic packets and keeps one MAC text per host under a per-user
 * registry key. SendWakeOnLan validates the MAC, the destination literal and the port in that
 * order before anything is sent, and opens a Winsock session only around the send. RecallMac and
 * RememberMac share ValueName, so both read and write the same value for a host. LearnMac asks ARP
 * for an IPv4 peer's hardware address.
 */
#include "component/NetSocket.h"
// (the socket headers first)
#include "component/PowerOn.h"

#include <iphlpapi.h>

#include "component/Runtime.h"
#include "rfb/HostText.h"
#include "rfb/WakeOnLan.h"
#include "framework/ScopedHandle.h"

namespace nxocx {
namespace {

const wchar_t kMacKey[] = L"Software\\Nerix\\Nerix.ocx\\MacAddresses";
constexpr size_t kMaxHostKeyName = 200;

std::string Narrow(const std::wstring& text) {
    return ToAnsi(text);
}

// Registry value names cannot hold every text: hosts are stored in lower case, length-limited.
std::wstring ValueName(const std::wstring& host) {
    // Truncation to 200 characters and lower-casing mean hosts differing only in case, or sharing
    // their first 200 characters, share one stored MAC.
    std::wstring name = host.substr(0, kMaxHostKeyName);
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(towlower(c));
    return name;
}

} // namespace

bool SendWakeOnLan(const SPowerOnFields& fields, std::wstring* error) {
    uint8_t mac[6];
    if (!nxrfb::ParseMacText(Narrow(fields.mac), mac)) {
        *error = L"MAC アドレスの書き方が正しくありません (例: 00-11-22-33-44-55)";
        return false;
    }
    // An empty broadcast field falls back to the default address; names are rejected because only
    // IPv4 or IPv6 literals parse.
    std::wstring addressText = fields.broadcast.empty() ? std::wstring(kDefaultWakeAddress) : fields.broadcast;
    std::string address = Narrow(addressText);
    // Sixteen bytes so either parse can write into it; only success matters.
    uint8_t scratch[16];
    if (!nxrfb::ParseIpv4(address, scratch) && !nxrfb::ParseIpv6(address, scratch)) {
        *error = L"送信先アドレスは IP アドレスで指定してください";
        return false;
    }
    int port = kDefaultWakePort;
    if (!fields.port.empty()) {
        port = 0;
        for (wchar_t c : fields.port) {
            // The check runs before the next digit is added, so the value cannot grow without
            // bound: for "700000" port is 70000 when the sixth digit arrives, which zeroes it and
            // fails.
            if (c < L'0' || c > L'9' || port > 65535) {
                port = 0;
                break;
            }
            port = port * 10 + (c - L'0');
        }
        if (port <= 0 || port > 65535) {
            *error = L"UDP ポートは 1 から 65535 の数で指定してください";
            return false;
        }
    }
    uint8_t packet[nxrfb::kMagicPacketBytes];
    nxrfb::BuildMagicPacket(mac, packet);
    // The session ends when the function returns, after the send.
    CWinsockSession winsock;
    ENetResult result = winsock.Ok() ? SendDatagram(address, port, packet, sizeof(packet)) : ENetResult::Failed;
    if (result == ENetResult::NotLoopback) {
        *error = L"ループバック以外への送信は禁止されています";
        return false;
    }
    if (result != ENetResult::Ok) {
        *error = L"電源オンのパケットを送信できませんでした";
        return false;
    }
    return true;
}

std::wstring RecallMac(const std::wstring& host) {
    CScopedKey key;
    if (host.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, kMacKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t value[32] = {};
    DWORD type = 0;
    // One wchar_t is held back so a value stored without a terminator can still be terminated
    // below.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegQueryValueExW(key.Get(), ValueName(host).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::wstring();
    value[size / sizeof(wchar_t)] = 0;
    uint8_t mac[6];
    // A stored value is returned only if it is still valid MAC text.
    return nxrfb::ParseMacText(Narrow(value), mac) ? std::wstring(value) : std::wstring();
}

void RememberMac(const std::wstring& host, const std::wstring& mac) {
    uint8_t parsed[6];
    if (host.empty() || !nxrfb::ParseMacText(Narrow(mac), parsed))
        return;
    CScopedKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kMacKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(), nullptr) !=
        ERROR_SUCCESS)
        return;
    // The MAC is stored in the form FormatMac produces, whatever separators the caller used.
    std::wstring text = FromAnsi(nxrfb::FormatMac(parsed));
    RegSetValueExW(key.Get(), ValueName(host).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring LearnMac(unsigned long address) {
    // After ntohl the top byte is the first octet, so any 127.x.x.x address returns empty.
    if ((ntohl(address) >> 24) == 127)
        return std::wstring(); // loopback has no hardware address
    // Two ULONGs give eight bytes, room for the six that SendARP writes.
    ULONG mac[2] = {};
    ULONG length = 6;
    if (SendARP(address, 0, mac, &length) != NO_ERROR || length != 6)
        return std::wstring();
    return FromAnsi(nxrfb::FormatMac(reinterpret_cast<const uint8_t*>(mac)));
}

} // namespace nxocx
