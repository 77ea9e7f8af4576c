/*
 * Connects tests to a lab control server named by the NERIX_RFBLAB environment variable and talks
 * to it in text lines over TCP. Open reads lab.txt in that folder for the control port and for
 * each server's number, port and password, then connects to the port on loopback. Command sends
 * one line and returns the answer with its "ok" prefix removed. Screen asks for a screen's size,
 * then reads width × height × 3 raw bytes and packs each pixel as 0xRRGGBB. Command and Screen use
 * the socket Open made, so Open must succeed first.
 */
#include "RfbLab.h"

#include <fstream>
#include <sstream>

std::string Env(const char* name) {
    char value[1024] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    // An unset variable gives 0, and a value too long for the buffer gives n ≥ 1024; both come
    // back empty.
    return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

std::string ReceiveExactly(SOCKET s, size_t n) {
    std::string out;
    char buffer[65536];
    while (out.size() < n) {
        int want = static_cast<int>(n - out.size() < sizeof(buffer) ? n - out.size() : sizeof(buffer));
        int got = recv(s, buffer, want, 0);
        // Stops on close or error, so the result can be shorter than n.
        if (got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

std::string ReceiveLine(SOCKET s) {
    std::string line;
    char c;
    while (recv(s, &c, 1, 0) == 1 && c != '\n')
        line.push_back(c);
    return line;
}

CLab::~CLab() {
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
}

bool CLab::Open() {
    std::string dir = Env("NERIX_RFBLAB");
    if (dir.empty())
        return false;
    std::string path = "Z:" + dir + "/lab.txt";
    for (char& c : path)
        c = c == '/' ? '\\' : c;
    std::ifstream in(path);
    std::string kind;
    while (in >> kind) {
        if (kind == "control") {
            in >> m_controlPort;
        } else if (kind == "server") {
            SServer s;
            int display = 0;
            in >> s.n >> s.port >> s.password >> display;
            m_servers[s.n] = s;
        }
    }
    if (!m_controlPort)
        return false;
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(m_controlPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
}

std::string CLab::Command(const std::string& line) {
    std::string text = line + "\n";
    send(m_socket, text.data(), static_cast<int>(text.size()), 0);
    std::string answer = ReceiveLine(m_socket);
    // "ok 640 480" gives "640 480", a bare "ok" gives an empty string, and any other answer comes
    // back whole.
    return answer.compare(0, 3, "ok ") == 0 ? answer.substr(3) : answer == "ok" ? std::string() : answer;
}

std::vector<uint32_t> CLab::Screen(int n, int* width, int* height) {
    std::istringstream size(Command("screen " + std::to_string(n)));
    size >> *width >> *height;
    // The pixel bytes follow the size line on the same socket, so they must be read before the
    // next command.
    std::string rgb = ReceiveExactly(m_socket, static_cast<size_t>(*width) * static_cast<size_t>(*height) * 3);
    std::vector<uint32_t> out(rgb.size() / 3);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] =
            static_cast<uint32_t>(static_cast<uint8_t>(rgb[i * 3]) << 16 | static_cast<uint8_t>(rgb[i * 3 + 1]) << 8 |
                                  static_cast<uint8_t>(rgb[i * 3 + 2]));
    return out;
}
