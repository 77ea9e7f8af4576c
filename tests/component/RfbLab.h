// The VNC lab as the network suites see it (tests/rfblab/rfb-lab): its servers, read from the
// lab.txt that NERIX_RFBLAB names, and its control service on loopback.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An environment variable's value; empty when unset.
std::string Env(const char* name);
// Exactly n bytes, or fewer when the peer closes.
std::string ReceiveExactly(SOCKET s, size_t n);
// One line without its line end.
std::string ReceiveLine(SOCKET s);

class CLab {
public:
    struct SServer {
        int n = 0;
        int port = 0;
        std::string password;
    };

    CLab() = default;
    CLab(const CLab&) = delete;
    CLab& operator=(const CLab&) = delete;
    ~CLab();

    // Reads lab.txt and connects to the control service; false when the lab is not running.
    bool Open();
    const SServer& Server(int n) const { return m_servers.at(n); }
    std::string HostText(int n) const { return "127.0.0.1::" + std::to_string(Server(n).port); }
    std::string Password(int n) const { return Server(n).password; }
    // A server revived on a new port.
    void SetPort(int n, int port) { m_servers[n].port = port; }

    // One command; the answer line without "ok " (or the whole line when it is an error).
    std::string Command(const std::string& line);
    // The server's screen as 0x00RRGGBB pixels.
    std::vector<uint32_t> Screen(int n, int* width, int* height);

private:
    int m_controlPort = 0;
    std::map<int, SServer> m_servers;
    SOCKET m_socket = INVALID_SOCKET;
};
