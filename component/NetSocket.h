// The component's socket layer. Every name look-up and every socket of the component goes
// through here, so the loopback-only setting is kept in one place and tests can count what
// was opened.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
// (after winsock2.h)
#include <windows.h>

#include <string>

#include "framework/ScopedHandle.h"

namespace nxocx {

struct SocketTraits {
    using Handle = SOCKET;
    static Handle Invalid() { return INVALID_SOCKET; }
    static void Close(Handle h) { closesocket(h); }
};
using CScopedSocket = CScopedHandle<SocketTraits>;

struct WsaEventTraits {
    using Handle = WSAEVENT;
    static Handle Invalid() { return WSA_INVALID_EVENT; }
    static void Close(Handle h) { WSACloseEvent(h); }
};
using CScopedWsaEvent = CScopedHandle<WsaEventTraits>;

// WSAStartup and WSACleanup around a scope.
class CWinsockSession {
public:
    CWinsockSession() : m_ok(WSAStartup(MAKEWORD(2, 2), &m_data) == 0) {}
    ~CWinsockSession() {
        if (m_ok)
            WSACleanup();
    }
    CWinsockSession(const CWinsockSession&) = delete;
    CWinsockSession& operator=(const CWinsockSession&) = delete;
    bool Ok() const { return m_ok; }

private:
    WSADATA m_data = {};
    bool m_ok;
};

enum class ENetResult { Ok, NotLoopback, HostNotFound, Refused, TimedOut, Stopped, Failed };

// NERIX_COMPONENT_LOOPBACK_ONLY=1: nothing but loopback literals and "localhost" is resolved
// or reached.
bool LoopbackOnly();
// 1 when the host text (brackets already removed) may be reached under the current setting.
bool HostAllowed(const std::string& host);

// Counters for the tests: look-ups started and sockets created since the module was loaded.
LONG NetLookupCount();
LONG NetSocketCount();

// Resolves host (code page 932) and connects a TCP socket to the first address that answers,
// IPv4 or IPv6. Gives up after timeoutMs, or at once when stop is signalled. A host that is not
// allowed fails with NotLoopback before any look-up. On Ok, *out holds a non-blocking socket and
// *peer the address connected to.
ENetResult ConnectStream(const std::string& host, int port, DWORD timeoutMs, HANDLE stop, CScopedSocket* out,
                         sockaddr_storage* peer);

// Sends one UDP datagram to an IPv4 or IPv6 literal (broadcast allowed). Under loopback-only
// only loopback literals are sent to.
ENetResult SendDatagram(const std::string& address, int port, const void* data, int length);

} // namespace nxocx
