// The viewer control over the network: against real Xvnc servers of the test lab on loopback
// (tests/rfblab), against scripted servers of our own that send broken or hostile streams, and
// the loopback-only guard.
#include <winsock2.h>
#include <ws2tcpip.h>
// (the socket headers first)
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "RfbLab.h"
#include "TestSupport.h"
#include "component/NerixIds.h"
#include "framework/Dispatch.h"

namespace {

using A = CDispArg;

// Two lowercase hex digits for each byte, high nibble first, so "A" becomes "41". This is the form
// the lab's clip-set and clip-get commands use.
std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

class ViewerNetwork : public CComponentTest {
protected:
    void SetUp() override {
        CComponentTest::SetUp();
        WSADATA data;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    }
    void TearDown() override {
        m_site.reset();
        // NerixHook may find no hook, and the if skips that case. -1 undoes any encoding forced by
        // a test.
        if (auto force = NerixHook<PFN_NerixHookForceEncoding>("NerixHookForceEncoding"))
            force(-1);
        CComponentTest::TearDown();
        WSACleanup();
    }

    // A new viewer control, its journal prefix and dispatch.
    void NewViewer(RECT rect = {10, 10, 330, 250}) {
        // The earlier control is released and the recorded events are cleared before a new one is
        // hosted, so status checks see only this control.
        m_site.reset();
        m_events.events.clear();
        m_site = Host(CLSID_NerixViewer, 1000, rect);
        ASSERT_TRUE(m_site);
        m_disp = m_site->GetDispatch();
        m_prefix = Prefix(NERIX_KIND_VIEWER);
    }
    bool Open(const std::string& host, const std::string& password, const char* quality = "0") {
        // The host, the password and the quality go in as text, with TRUE as the fourth argument.
        return DispCallBool(m_disp, NXVIEWER_OPENCONNECTION,
                            {A::Text(host.c_str()), A::Text(password.c_str()), A::Text(quality), A::Bool(TRUE)});
    }
    bool WaitStatus(long code, DWORD ms = 15000) {
        return PumpUntil(
            [&] {
                // Passes once the code appears anywhere among the recorded status codes, not only
                // as the latest one.
                for (long c : m_events.StatusCodes())
                    if (c == code)
                        return true;
                return false;
            },
            ms);
    }
    // The journal's "[Net]" lines of this control.
    std::vector<std::string> NetLines() {
        std::vector<std::string> out;
        for (const std::string& line : JournalLines())
            if (line.compare(0, m_prefix.size(), m_prefix) == 0 && line.find("[Net]") != std::string::npos)
                out.push_back(line.substr(m_prefix.size()));
        return out;
    }
    std::vector<uint32_t> ControlScreen(int* width, int* height) {
        auto copy = NerixHook<PFN_NerixHookCopyScreen>("NerixHookCopyScreen");
        *width = *height = 0;
        // A missing hook, or a failed size query, gives an empty screen. Otherwise the first call
        // sizes the buffer and the second fills it.
        if (!copy || !copy(NERIX_KIND_VIEWER, m_site->GetControlWindow(), nullptr, 0, width, height))
            return {};
        std::vector<uint32_t> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height));
        copy(NERIX_KIND_VIEWER, m_site->GetControlWindow(), reinterpret_cast<DWORD*>(pixels.data()),
             static_cast<int>(pixels.size()), width, height);
        return pixels;
    }

    CControlSitePtr m_site;
    IDispatch* m_disp = nullptr;
    std::string m_prefix;
};

// --- against the lab's Xvnc servers ---

class ViewerOnXvnc : public ViewerNetwork {
protected:
    void SetUp() override {
        ViewerNetwork::SetUp();
        // Skipped, not failed, when lab.txt cannot be read or the control service does not answer.
        if (!m_lab.Open())
            GTEST_SKIP() << "the VNC lab is not running (NERIX_RFBLAB)";
    }
    CLab m_lab;
};

TEST_F(ViewerOnXvnc, ConnectsWithThePasswordNamesTheDesktopAndDisconnects) {
    NewViewer();
    ASSERT_TRUE(Open(m_lab.HostText(1), m_lab.Server(1).password));
    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)}));
    ASSERT_TRUE(WaitStatus(NXVIEWER_CONNECTED));
    // The server's UTF-8 name, in code page 932.
    EXPECT_EQ("Nerix 試験 1", std::string(DispGetText(m_disp, NXVIEWER_REMOTENAME).Str()));
    // A successful connect leaves exactly one "[Net]" line.
    EXPECT_EQ((std::vector<std::string>{"[Net] connected"}), NetLines());

    DispCall(m_disp, NXVIEWER_DISCONNECT);
    EXPECT_EQ((std::vector<long>{NXVIEWER_CONNECTED, NXVIEWER_DISCONNECTED}), m_events.StatusCodes());
    // After the disconnect the remote name reads empty.
    EXPECT_EQ("", std::string(DispGetText(m_disp, NXVIEWER_REMOTENAME, "?").Str()));
}

TEST_F(ViewerOnXvnc, AWrongPasswordEndsWithTheAuthenticationReason) {
    NewViewer();
    ASSERT_TRUE(Open(m_lab.HostText(2), "wrong"));
    DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
    ASSERT_TRUE(WaitStatus(NXVIEWER_ENDED));
    // ENDED is the only status code, so a failed login never reports CONNECTED.
    EXPECT_EQ((std::vector<long>{NXVIEWER_ENDED}), m_events.StatusCodes());
    EXPECT_EQ((std::vector<std::string>{"[Net] ended auth-failed"}), NetLines());
}

// Each encoding forced alone gives the server's screen pixel for pixel.
TEST_F(ViewerOnXvnc, TheScreenEqualsTheServersInEveryEncoding) {
    const struct {
        int encoding;
        const char* name;
    } cases[] = {{0, "Raw"}, {5, "Hextile"}, {16, "ZRLE"}, {7, "Tight"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each encoding gets its own pattern number, encoding + 1, so Tight (7) paints pattern 8.
        ASSERT_EQ("", m_lab.Command("paint 3 pattern " + std::to_string(c.encoding + 1)));
        int sw = 0, sh = 0;
        std::vector<uint32_t> expected = m_lab.Screen(3, &sw, &sh);
        ASSERT_EQ(static_cast<size_t>(sw * sh), expected.size());
        // A new control for each case, so the forced encoding applies from that connection's
        // start.
        NewViewer(); // (the component is loaded from here on)
        Hook<PFN_NerixHookForceEncoding>("NerixHookForceEncoding")(c.encoding);
        ASSERT_TRUE(Open(m_lab.HostText(3), m_lab.Server(3).password));
        DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
        ASSERT_TRUE(WaitStatus(NXVIEWER_CONNECTED));
        std::vector<uint32_t> got;
        int w = 0, h = 0;
        // The wait's result is not used. The size checks and the pixel count below report what
        // differs.
        PumpUntil([&] {
            got = ControlScreen(&w, &h);
            return got == expected;
        });
        ASSERT_EQ(sw, w);
        ASSERT_EQ(sh, h);
        size_t differing = 0, first = got.size();
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && differing++ == 0)
                first = i;
        EXPECT_EQ(0u, differing) << "first at " << first % static_cast<size_t>(w) << ","
                                 << first / static_cast<size_t>(w);
        DispCall(m_disp, NXVIEWER_DISCONNECT);
    }
}

// The operating window sends keys, clicks and clipboard text; text from the server comes back.
TEST_F(ViewerOnXvnc, TheOperatingWindowDrivesTheRemotePc) {
    NewViewer();
    ASSERT_TRUE(Open(m_lab.HostText(4), m_lab.Server(4).password));
    DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
    ASSERT_TRUE(WaitStatus(NXVIEWER_CONNECTED));
    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_DOUBLECLICKACTION));
    HWND remote = Hook<PFN_NerixHookRemoteWindow>("NerixHookRemoteWindow")(NERIX_KIND_VIEWER, nullptr);
    ASSERT_NE(nullptr, remote);
    ASSERT_EQ("", m_lab.Command("watch 4"));
    SetForegroundWindow(remote);
    // Both foreground and keyboard focus go to the operating window, so SendInput's keys reach it.
    SetFocus(remote);
    PumpUntil([&] { return GetForegroundWindow() == remote; }, 3000);

    // a, Shift+1 and the 変換 key.
    auto key = [](WORD vk, bool up) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        // The scan code is filled in from the virtual key, for receivers that read the scan code.
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &in, sizeof(in));
    };
    for (WORD vk : {WORD('A')}) {
        key(vk, false);
        key(vk, true);
    }
    key(VK_SHIFT, false);
    key('1', false);
    key('1', true);
    key(VK_SHIFT, true);
    key(VK_CONVERT, false);
    key(VK_CONVERT, true);
    PumpUntil([] { return false; }, 500);

    // A click in the window's client area lands at the same place of the remote screen.
    POINT at = {30, 40};
    ClientToScreen(remote, &at);
    SetCursorPos(at.x, at.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    PumpUntil([] { return false; }, 500);

    std::string events = " " + m_lab.Command("events 4") + " ";
    EXPECT_NE(std::string::npos, events.find(" a ")) << events;
    EXPECT_NE(std::string::npos, events.find(" exclam ")) << events;
    // Each name must appear as a token in the server's event list: "a" for the letter, "exclam"
    // for Shift+1, and a token that begins with "Henkan" for the 変換 key.
    EXPECT_NE(std::string::npos, events.find(" Henkan")) << events;
    EXPECT_NE(std::string::npos, events.find(" button:1@30,40 ")) << events;
    // "mouse 4" gives the server's pointer position as "x y".
    EXPECT_EQ("30 40", m_lab.Command("mouse 4"));

    // Clipboard, both ways.
    ASSERT_EQ("", m_lab.Command("clip-set 4 " + Hex("from the server")));
    std::string local;
    PumpUntil([&] {
        local.clear();
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data));
                for (; p && *p; ++p)
                    local.push_back(static_cast<char>(*p));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return local == "from the server";
    });
    EXPECT_EQ("from the server", local);

    const wchar_t mine[] = L"from Nerix";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(mine));
    // The buffer includes the terminating null. Once SetClipboardData succeeds, the system owns
    // the memory, so it is not freed here.
    memcpy(GlobalLock(memory), mine, sizeof(mine));
    GlobalUnlock(memory);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    std::string remoteText;
    PumpUntil([&] {
        // clip-get answers in Hex form, which is why the expected text goes through Hex too.
        remoteText = m_lab.Command("clip-get 4");
        return remoteText == Hex("from Nerix");
    });
    EXPECT_EQ(Hex("from Nerix"), remoteText);

    // Disconnecting closes the operating window.
    DispCall(m_disp, NXVIEWER_DISCONNECT);
    EXPECT_FALSE(IsWindow(remote));
}

// --- the loopback-only guard ---

TEST_F(ViewerNetwork, AHostOutsideLoopbackFailsAtOnceWithoutASocketOrLookUp) {
    ASSERT_EQ("1", Env("NERIX_COMPONENT_LOOPBACK_ONLY"));
    NewViewer();
    auto counts = Hook<PFN_NerixHookNetCounts>("NerixHookNetCounts");
    // Covers an IPv4 address, a host name, a bracketed IPv6 address with a port, and a name that
    // only begins like a loopback address.
    for (const char* host : {"192.0.2.10", "office-pc01", "[2001:db8::1]::5901", "127.0.0.1.example"}) {
        SCOPED_TRACE(host);
        m_events.events.clear();
        LONG lookups = -1, sockets = -1;
        counts(&lookups, &sockets);
        ASSERT_TRUE(Open(host, "pw"));
        DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
        // Each host must end within 2 seconds. The counts before and after show that no lookup and
        // no socket were used.
        ASSERT_TRUE(WaitStatus(NXVIEWER_ENDED, 2000));
        LONG lookupsAfter = -1, socketsAfter = -1;
        counts(&lookupsAfter, &socketsAfter);
        EXPECT_EQ(lookups, lookupsAfter);
        EXPECT_EQ(sockets, socketsAfter);
    }
    std::vector<std::string> expected(4, "[Net] ended not-loopback");
    EXPECT_EQ(expected, NetLines());
}

TEST_F(ViewerNetwork, WakeOnLanSendsTheMagicPacketToLoopbackOnly) {
    SOCKET listener = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the system choose a free loopback port, which getsockname then reads
    // back.
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    int length = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    const int port = ntohs(a.sin_port);

    NewViewer();
    auto answer = Hook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog");
    // The answer to the PowerOn dialog gives a name, a MAC address in mixed case, an address and a
    // port. The check below expects the MAC bytes in whatever case they were typed.
    answer("PowerOn", ("pc01,00-1A-2b-3C-4d-5E,127.0.0.1," + std::to_string(port)).c_str());
    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_REMOTEPOWERON));
    DWORD timeout = 3000;
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    unsigned char packet[200];
    // Waits up to 3 seconds for one datagram.
    int got = recv(listener, reinterpret_cast<char*>(packet), sizeof(packet), 0);
    // 102 bytes: 6 bytes of 0xFF, then the 6 MAC bytes repeated 16 times.
    ASSERT_EQ(102, got);
    const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0xFF, packet[i]);
    for (int i = 6; i < 102; ++i)
        ASSERT_EQ(mac[(i - 6) % 6], packet[i]) << i;
    closesocket(listener);

    // To a broadcast address: refused under the setting, and said so.
    answer("PowerOn", "pc01,00-1A-2B-3C-4D-5E");
    // With no address in the answer, the call must fail. The message dialog is answered in
    // advance, and the journal's last line must record that it was shown.
    answer("Message", "");
    EXPECT_FALSE(DispCallBool(m_disp, NXVIEWER_REMOTEPOWERON, {}, TRUE));
    std::vector<std::string> lines = JournalLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(m_prefix + "[Message] OK", lines.back());
}

// --- scripted servers: broken and hostile streams ---

// A server on loopback that answers one client with a fixed byte stream, read as the client
// sends (the client's own bytes are read and dropped), then closes or keeps silent.
class CScriptedServer {
public:
    explicit CScriptedServer(std::string script, bool stallAfter = false)
        : m_script(std::move(script)), m_stall(stallAfter) {
        // Binding to port 0 on loopback gives a free port chosen by the system, and the backlog is
        // one. Serve runs on its own thread from the constructor on.
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(m_listener, 1);
        int length = sizeof(a);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CScriptedServer() {
        // Closing the listener makes an accept that is still waiting fail, so Serve returns and
        // the join does not hang. m_done also ends a stalling read loop.
        m_done = true;
        closesocket(m_listener);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    void Serve() {
        SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        // The whole script goes out at once, before anything is read from the client.
        send(client, m_script.data(), static_cast<int>(m_script.size()), 0);
        DWORD timeout = 100;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        char drop[4096];
        // Every read waits at most 100 ms. Without stalling, Serve gives up after 10 rounds, about
        // a second, and closes. With stalling it reads until the destructor sets m_done. When the
        // client closes, the loop ends early.
        for (int rounds = 0; !m_done && (m_stall || rounds < 10); ++rounds) {
            int got = recv(client, drop, sizeof(drop), 0);
            if (got == 0)
                break;
        }
        closesocket(client);
    }

    std::string m_script;
    bool m_stall;
    SOCKET m_listener;
    int m_port = 0;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

std::string Be16(unsigned v) {
    // Big-endian: the high byte comes first, so 0x1234 becomes the bytes 0x12 and 0x34.
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 255)};
}
std::string Be32(unsigned v) {
    return Be16(v >> 16) + Be16(v & 0xFFFF);
}
// Version 3.8, security None, result OK, ServerInit of a 64x48 true-colour desktop named name.
std::string Greeting(const std::string& name = "hostile", unsigned nameLength = 0xFFFFFFFFu) {
    // Sixteen bytes: 32 bits per pixel, depth 24, little-endian, true colour, a maximum of 255 for
    // each channel, shifts of 16, 8 and 0, then three bytes of padding.
    std::string format = std::string{32, 24, 0, 1} + Be16(255) + Be16(255) + Be16(255) + std::string{16, 8, 0, 0, 0, 0};
    // After the version come one security type (None), a SecurityResult of 0, the size, the format
    // and the name. 0xFFFFFFFF means "use the name's own length"; any other nameLength is sent
    // with no name bytes after it.
    return "RFB 003.008\n" + std::string{1, 1} + Be32(0) + Be16(64) + Be16(48) + format +
           Be32(nameLength == 0xFFFFFFFFu ? static_cast<unsigned>(name.size()) : nameLength) +
           (nameLength == 0xFFFFFFFFu ? name : std::string());
}
std::string UpdateHeader(unsigned rects) {
    // Message type 0 and one byte of padding, then the rectangle count.
    return std::string{0, 0} + Be16(rects);
}
std::string Rect(unsigned x, unsigned y, unsigned w, unsigned h, int encoding) {
    // The encoding is sent as its 32-bit two's complement value.
    return Be16(x) + Be16(y) + Be16(w) + Be16(h) + Be32(static_cast<unsigned>(encoding));
}

TEST_F(ViewerNetwork, BrokenOrHostileServersEndOnlyTheirConnectionCleanly) {
    const struct {
        const char* name;
        std::string script;
        const char* reason;
        bool greets; // the handshake completes first
    } cases[] = {
        {"name length 0xFFFFFFFF", Greeting("", 0xFFFFFFFEu), "protocol-error", false},
        {"rectangle outside the framebuffer", Greeting() + UpdateHeader(1) + Rect(60, 40, 10, 10, 0), "protocol-error",
         true},
        {"zlib stream that does not inflate",
         Greeting() + UpdateHeader(1) + Rect(0, 0, 8, 8, 16) + Be32(6) + std::string("\x78\x9c\xff\xff\xff\xff", 6),
         "protocol-error", true},
        {"unknown encoding", Greeting() + UpdateHeader(1) + Rect(0, 0, 8, 8, 4242), "protocol-error", true},
        {"unknown message type", Greeting() + std::string{static_cast<char>(0x7F)}, "protocol-error", true},
        {"close inside a rectangle", Greeting() + UpdateHeader(1) + Rect(0, 0, 8, 8, 0) + std::string(100, 'x'),
         "server-closed", true},
        {"desktop beyond the limit",
         "RFB 003.008\n" + std::string{1, 1} + Be32(0) + Be16(40000) + Be16(10) + std::string{32, 24, 0, 1} +
             Be16(255) + Be16(255) + Be16(255) + std::string{16, 8, 0, 0, 0, 0} + Be32(1) + "x",
         "protocol-error", false},
        {"cut text beyond 1 MB", Greeting() + std::string{3, 0, 0, 0} + Be32(0x7FFFFFFF), "protocol-error", true},
        {"not a server at all", std::string("HTTP/1.1 400 Bad Request\r\n\r\n"), "protocol-error", false},
        {"only an unknown security type", "RFB 003.008\n" + std::string{1, 19}, "unsupported-security", false},
    };
    // A second viewer, connected to a healthy scripted server all along, must carry on.
    CScriptedServer healthy(Greeting("healthy"), true);
    CControlSitePtr other = Host(CLSID_NerixViewer, 1001, {340, 10, 420, 80});
    ASSERT_TRUE(other);
    IDispatch* otherDisp = other->GetDispatch();
    std::string otherHost = "127.0.0.1::" + std::to_string(healthy.Port());
    DispCallBool(otherDisp, NXVIEWER_OPENCONNECTION,
                 {A::Text(otherHost.c_str()), A::Text(""), A::Text("0"), A::Bool(TRUE)});
    DispCall(otherDisp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
    // m_events also records this control's events until the first NewViewer clears them.
    ASSERT_TRUE(WaitStatus(NXVIEWER_CONNECTED));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server and a fresh control for each case. Server and viewer are destroyed at the
        // end of each iteration.
        CScriptedServer server(c.script);
        NewViewer();
        ASSERT_TRUE(Open("127.0.0.1::" + std::to_string(server.Port()), ""));
        DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
        ASSERT_TRUE(WaitStatus(NXVIEWER_ENDED, 5000));
        std::vector<long> codes = {NXVIEWER_ENDED};
        std::vector<std::string> net = {std::string("[Net] ended ") + c.reason};
        // Cases that pass the handshake report CONNECTED and "[Net] connected" before they end.
        if (c.greets) {
            codes.insert(codes.begin(), NXVIEWER_CONNECTED);
            net.insert(net.begin(), "[Net] connected");
        }
        EXPECT_EQ(codes, m_events.StatusCodes());
        EXPECT_EQ(net, NetLines());
    }
    m_site.reset();
    // The healthy viewer still has its remote name after the hostile cases and the last control's
    // release.
    EXPECT_EQ("healthy", std::string(DispGetText(otherDisp, NXVIEWER_REMOTENAME).Str()));
    DispCall(otherDisp, NXVIEWER_DISCONNECT);
}

TEST_F(ViewerNetwork, ASilentServerTimesOutAndDisconnectEndsTheThreadWithinASecond) {
    {
        CScriptedServer silent("RFB 003.008\n", true);
        NewViewer();
        // The server sends only its version and then stays silent, so a 700 ms handshake limit
        // must end the attempt with "timed-out".
        Hook<PFN_NerixHookSetHandshakeTimeout>("NerixHookSetHandshakeTimeout")(700);
        ASSERT_TRUE(Open("127.0.0.1::" + std::to_string(silent.Port()), ""));
        DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
        ASSERT_TRUE(WaitStatus(NXVIEWER_ENDED, 5000));
        EXPECT_EQ((std::vector<std::string>{"[Net] ended timed-out"}), NetLines());
    }
    // 0 is set before the next viewer connects, so this attempt does not run under the 700 ms
    // limit.
    Hook<PFN_NerixHookSetHandshakeTimeout>("NerixHookSetHandshakeTimeout")(0);
    CScriptedServer silent("", true);
    NewViewer();
    ASSERT_TRUE(Open("127.0.0.1::" + std::to_string(silent.Port()), ""));
    DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
    // Gives the connection 300 ms to get under way against a server that sends nothing.
    PumpUntil([] { return false; }, 300);
    DWORD start = GetTickCount();
    DispCall(m_disp, NXVIEWER_DISCONNECT);
    EXPECT_LT(GetTickCount() - start, 1000u);
    // Disconnecting during the attempt reports only ENDED.
    EXPECT_EQ((std::vector<long>{NXVIEWER_ENDED}), m_events.StatusCodes());
    // Destroying a control with a connection under way also ends it at once.
    DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
    start = GetTickCount();
    // Releasing the control while a connection is still under way must also finish within a
    // second.
    m_site.reset();
    EXPECT_LT(GetTickCount() - start, 1000u);
}

} // namespace
