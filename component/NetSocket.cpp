/*
 * Resolves and connects TCP streams and sends single UDP datagrams, checking the loopback-only
 * environment setting before any look-up or socket is made. Two process-wide interlocked counters
 * record look-ups started and sockets created, and NerixHookNetCounts exposes them. ConnectStream
 * sends a numeric literal straight to TryConnect; any other host is resolved with GetAddrInfoW and
 * its results are tried in turn, all under one tick-count deadline and one stop event. TryConnect
 * connects without blocking through a WSA event and hands over the socket with event selection
 * removed. SendDatagram accepts only literals.
 */
#include "component/NetSocket.h"

#include <cstring>

#include "component/NerixHooks.h"
#include "rfb/HostText.h"

namespace nxocx {
namespace {

// Incremented just before GetAddrInfoW, so failed look-ups count too; literal hosts never touch
// it.
LONG g_lookups = 0;
// Counts only sockets that WSASocketW actually created and is never decremented, so it is a total
// since load, not a count of open sockets.
LONG g_sockets = 0;

// Two passes: the first MultiByteToWideChar call asks for the length, the second fills the buffer.
// A failed conversion (size 0) yields an empty string.
std::wstring Wide(const std::string& text) {
    if (text.empty())
        return std::wstring();
    int size = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

// Lets CScopedAddrInfo free a GetAddrInfoW result list with FreeAddrInfoW when it goes out of
// scope.
struct AddrInfoTraits {
    using Handle = ADDRINFOW*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { FreeAddrInfoW(h); }
};
using CScopedAddrInfo = CScopedHandle<AddrInfoTraits>;

// Fills a socket address from a numeric literal only (no look-up).
bool LiteralAddress(const std::string& host, int port, sockaddr_storage* out, int* length) {
    // Zeroing leaves unset fields, such as the IPv6 flow info and scope id, at 0 instead of stack
    // garbage.
    std::memset(out, 0, sizeof(*out));
    uint8_t v4[4];
    uint8_t v6[16];
    if (nxrfb::ParseIpv4(host, v4)) {
        auto* sin = reinterpret_cast<sockaddr_in*>(out);
        sin->sin_family = AF_INET;
        sin->sin_port = htons(static_cast<u_short>(port));
        std::memcpy(&sin->sin_addr, v4, 4);
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (nxrfb::ParseIpv6(host, v6)) {
        auto* sin6 = reinterpret_cast<sockaddr_in6*>(out);
        sin6->sin6_family = AF_INET6;
        sin6->sin6_port = htons(static_cast<u_short>(port));
        std::memcpy(&sin6->sin6_addr, v6, 16);
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

SOCKET NewSocket(int family, int type, int protocol) {
    // Overlapped so the socket can be used with event selection; the counter moves only on
    // success.
    SOCKET s = WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s != INVALID_SOCKET)
        InterlockedIncrement(&g_sockets);
    return s;
}

// One connection attempt to one address, until the deadline or the stop event.
ENetResult TryConnect(const sockaddr* address, int length, DWORD deadline, HANDLE stop, CScopedSocket* out) {
    CScopedSocket s(NewSocket(address->sa_family, SOCK_STREAM, IPPROTO_TCP));
    if (!s.IsValid())
        return ENetResult::Failed;
    // WSAEventSelect also puts the socket in non-blocking mode, so connect returns WSAEWOULDBLOCK
    // at once instead of waiting.
    CScopedWsaEvent event(WSACreateEvent());
    if (!event.IsValid() || WSAEventSelect(s.Get(), event.Get(), FD_CONNECT) != 0)
        return ENetResult::Failed;
    BOOL noDelay = TRUE;
    setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    // Any error other than would-block ends this attempt; refused is reported apart so the caller
    // can try the next address.
    if (connect(s.Get(), address, length) != 0 && WSAGetLastError() != WSAEWOULDBLOCK)
        return WSAGetLastError() == WSAECONNREFUSED ? ENetResult::Refused : ENetResult::Failed;
    HANDLE waits[2] = {event.Get(), stop};
    DWORD now = GetTickCount();
    // The signed difference survives GetTickCount wrap-around: with deadline 0x10 and now
    // 0xFFFFFFF0, deadline - now is 0x20, giving 32 ms. A deadline already passed gives a negative
    // value, and the wait then returns at once.
    DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
    // Without a stop event only the socket event is waited on.
    DWORD which = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, left);
    if (which == WAIT_OBJECT_0 + 1)
        return ENetResult::Stopped;
    // WAIT_TIMEOUT and a failed wait both end up here as TimedOut.
    if (which != WAIT_OBJECT_0)
        return ENetResult::TimedOut;
    WSANETWORKEVENTS events = {};
    if (WSAEnumNetworkEvents(s.Get(), event.Get(), &events) != 0 || !(events.lNetworkEvents & FD_CONNECT))
        return ENetResult::Failed;
    // The asynchronous connect's outcome is read from the per-event error array, not from
    // WSAGetLastError.
    int error = events.iErrorCode[FD_CONNECT_BIT];
    if (error == WSAECONNREFUSED)
        return ENetResult::Refused;
    if (error == WSAETIMEDOUT)
        return ENetResult::TimedOut;
    if (error != 0)
        return ENetResult::Failed;
    WSAEventSelect(s.Get(), nullptr, 0); // the caller selects its own events
    *out = std::move(s);
    return ENetResult::Ok;
}

} // namespace

bool LoopbackOnly() {
    char value[8] = {};
    DWORD length = GetEnvironmentVariableA("NERIX_COMPONENT_LOOPBACK_ONLY", value, sizeof(value));
    // GetEnvironmentVariableA returns 0 when unset and the needed size when the buffer is too
    // small, so only the exact text "1" enables the setting; "10" or "true" do not.
    return length == 1 && value[0] == '1';
}

bool HostAllowed(const std::string& host) {
    return !LoopbackOnly() || nxrfb::IsLoopbackLiteral(host);
}

LONG NetLookupCount() {
    // Compare-exchange with 0 and 0 reads the value atomically and leaves it unchanged.
    return InterlockedCompareExchange(&g_lookups, 0, 0);
}

LONG NetSocketCount() {
    return InterlockedCompareExchange(&g_sockets, 0, 0);
}

ENetResult ConnectStream(const std::string& host, int port, DWORD timeoutMs, HANDLE stop, CScopedSocket* out,
                         sockaddr_storage* peer) {
    if (!HostAllowed(host))
        return ENetResult::NotLoopback;
    // One deadline for the whole call, so several addresses share timeoutMs instead of each
    // getting its own.
    const DWORD deadline = GetTickCount() + timeoutMs;
    sockaddr_storage literal;
    int literalLength = 0;
    // A literal skips the look-up and leaves the look-up counter alone.
    if (LiteralAddress(host, port, &literal, &literalLength)) {
        ENetResult result = TryConnect(reinterpret_cast<sockaddr*>(&literal), literalLength, deadline, stop, out);
        if (result == ENetResult::Ok)
            *peer = literal;
        return result;
    }
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    CScopedAddrInfo found;
    InterlockedIncrement(&g_lookups);
    std::wstring service = std::to_wstring(port);
    // Both a look-up error and an empty result list give HostNotFound.
    if (GetAddrInfoW(Wide(host).c_str(), service.c_str(), &hints, found.Receive()) != 0 || !found.IsValid())
        return ENetResult::HostNotFound;
    ENetResult last = ENetResult::HostNotFound;
    // Non-IP entries are skipped; if no entry is IPv4 or IPv6, HostNotFound is returned.
    for (ADDRINFOW* a = found.Get(); a; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6)
            continue;
        last = TryConnect(a->ai_addr, static_cast<int>(a->ai_addrlen), deadline, stop, out);
        if (last == ENetResult::Ok) {
            std::memset(peer, 0, sizeof(*peer));
            // The copy is clamped to the storage size and the rest stays zeroed.
            std::memcpy(peer, a->ai_addr, a->ai_addrlen <= sizeof(*peer) ? a->ai_addrlen : sizeof(*peer));
            return last;
        }
        // Refused and Failed move on to the next address; Stopped and TimedOut end the loop
        // because the stop event and deadline are shared.
        if (last == ENetResult::Stopped || last == ENetResult::TimedOut)
            return last;
    }
    return last;
}

ENetResult SendDatagram(const std::string& address, int port, const void* data, int length) {
    if (!HostAllowed(address))
        return ENetResult::NotLoopback;
    sockaddr_storage target;
    int targetLength = 0;
    // Names are never resolved here, so a host name fails as HostNotFound.
    if (!LiteralAddress(address, port, &target, &targetLength))
        return ENetResult::HostNotFound;
    CScopedSocket s(NewSocket(target.ss_family, SOCK_DGRAM, IPPROTO_UDP));
    if (!s.IsValid())
        return ENetResult::Failed;
    BOOL broadcast = TRUE;
    // Only IPv4 has broadcast, so SO_BROADCAST is set just for it; its failure is ignored.
    if (target.ss_family == AF_INET)
        setsockopt(s.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&broadcast), sizeof(broadcast));
    int sent =
        sendto(s.Get(), static_cast<const char*>(data), length, 0, reinterpret_cast<sockaddr*>(&target), targetLength);
    // A partial send counts as failure.
    return sent == length ? ENetResult::Ok : ENetResult::Failed;
}

} // namespace nxocx

// Either pointer may be null to skip that counter.
void NerixHookNetCounts(LONG* lookups, LONG* sockets) {
    if (lookups)
        *lookups = nxocx::NetLookupCount();
    if (sockets)
        *sockets = nxocx::NetSocketCount();
}
