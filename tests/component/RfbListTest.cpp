// The list control over the network: tiles of the lab's Xvnc servers on loopback
// (tests/rfblab), each server painted its own colour; events and counts read from the journal;
// a server killed under its tile; the loopback-only guard; many connect and disconnect cycles
// without leaks.
#include <winsock2.h>
#include <ws2tcpip.h>
// (the socket headers first)
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "GdiCount.h"
#include "RfbLab.h"
#include "ListText.h"
#include "TestSupport.h"
#include "component/NerixIds.h"
#include "component/TileGrid.h"
#include "framework/Dispatch.h"
#include "records/ConnectionRecord.h"

namespace {

using A = CDispArg;
using nxocx::LayOutTiles;
using nxocx::STileGeometry;

// A list file of record lines in the plain form.
// (code, parameter) of the StatusChanged lines of the journal with this prefix.
std::vector<std::pair<long, long>> JournalEvents(const std::string& prefix) {
    // Collects the events in journal order; a line counts only when it starts with the prefix
    // followed by "=> StatusChanged(" and two comma-separated numbers parse after it, so
    // "<prefix>=> StatusChanged(3,1)" gives {3, 1} and a line that fails to parse is skipped.
    std::vector<std::pair<long, long>> out;
    const std::string head = prefix + "=> StatusChanged(";
    for (const std::string& line : JournalLines()) {
        if (line.compare(0, head.size(), head) != 0)
            continue;
        long code = 0, parameter = 0;
        if (std::sscanf(line.c_str() + head.size(), "%ld,%ld)", &code, &parameter) == 2)
            out.push_back({code, parameter});
    }
    return out;
}

// Server n uses entry n - 1; each value is in the 0x00RRGGBB form that TilePixel returns, so a
// tile's pixel compares with it directly.
const uint32_t kColours[] = {0xE02020, 0x20C040, 0x2040E0, 0xF0D020}; // servers 1-4

class ListOnXvnc : public CComponentTest {
protected:
    void SetUp() override {
        CComponentTest::SetUp();
        WSADATA data;
        // Winsock is started before m_lab.Open, which reaches the lab's control service over a
        // socket, and TearDown ends it with WSACleanup.
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
        if (!m_lab.Open())
            GTEST_SKIP() << "the VNC lab is not running (NERIX_RFBLAB)";
        for (int n = 1; n <= 4; ++n) {
            char colour[16];
            // "%06X" writes six upper-case hex digits, so server 1 gets "paint 1 solid E02020"; an
            // empty answer is a success with nothing after "ok", so any error text fails the
            // assertion.
            std::snprintf(colour, sizeof(colour), "%06X", kColours[n - 1]);
            ASSERT_EQ("", m_lab.Command("paint " + std::to_string(n) + " solid " + colour));
        }
        m_file = TempFilePath("lab.nxl");
    }
    void TearDown() override {
        // The control goes first, before its list file is deleted and before the base class tears
        // down.
        m_site.reset();
        DeleteFileA(m_file.c_str());
        CComponentTest::TearDown();
        WSACleanup();
    }
    void NewList(const std::vector<std::pair<std::string, std::string>>& items, RECT rect = {0, 0, 640, 480}) {
        // Any earlier control is released before the list file it may have open is rewritten.
        m_site.reset();
        WriteWholeFile(m_file, ListText(items));
        m_site = Host(CLSID_NerixList, 1008, rect);
        ASSERT_TRUE(m_site);
        m_disp = m_site->GetDispatch();
        m_prefix = Prefix(NERIX_KIND_LIST);
        ASSERT_TRUE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(m_file.c_str()), A::Bool(FALSE)}));
        // The recorded events and the journal are cleared after the list opens, so each test sees
        // only what its own calls cause.
        m_events.events.clear();
        Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal")();
    }
    std::vector<std::pair<std::string, std::string>> LabItems() {
        std::vector<std::pair<std::string, std::string>> items;
        for (int n = 1; n <= 4; ++n)
            items.push_back({m_lab.HostText(n), m_lab.Password(n)});
        return items;
    }
    short Connected() { return DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT, {}, -1); }
    bool WaitConnected(short count, DWORD ms = 20000) {
        // Pumps messages while polling the connected count, for up to 20 seconds by default.
        return PumpUntil([&] { return Connected() == count; }, ms);
    }
    // The "[Net]" lines of the journal, without the prefix.
    std::vector<std::string> NetLines() {
        std::vector<std::string> out;
        for (const std::string& line : JournalLines())
            if (line.compare(0, m_prefix.size(), m_prefix) == 0 && line.find("[Net]") != std::string::npos)
                out.push_back(line.substr(m_prefix.size()));
        return out;
    }
    bool HasNetLine(const std::string& text) {
        for (const std::string& line : NetLines())
            if (line == text)
                return true;
        return false;
    }
    // The colour at the middle of a tile's screen, as the window shows it.
    uint32_t TilePixel(int index) {
        HWND hwnd = m_site->GetControlWindow();
        RECT client;
        GetClientRect(hwnd, &client);
        // The geometry is laid out again from the client size and the item count, in the same way
        // the control lays it out.
        STileGeometry g = LayOutTiles(client.right, client.bottom, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
        // Picks the middle of the tile's screen area. With 2 columns, index 3 falls in column 1
        // and row 1, so x is 1.5 tile widths and y is one tile height, plus the top margin, plus
        // half the screen height.
        int x = (index % g.columns) * g.tileWidth + g.tileWidth / 2;
        int y = (index / g.columns) * g.tileHeight + nxocx::kTileMargin + g.screenHeight / 2;
        // Any pending paint is done first, so GetPixel reads the picture as it is now.
        UpdateWindow(hwnd);
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        // GetPixel's COLORREF holds red in the low byte, so the channels are repacked into
        // 0x00RRGGBB.
        return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
    }
    std::vector<uint32_t> CurrentScreen(int* width, int* height) {
        auto copy = Hook<PFN_NerixHookCopyScreen>("NerixHookCopyScreen");
        *width = *height = 0;
        // The first call, made with no buffer, only reports the size. The second call fills a
        // buffer of width times height pixels.
        if (!copy(NERIX_KIND_LIST, m_site->GetControlWindow(), nullptr, 0, width, height))
            return {};
        std::vector<uint32_t> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height));
        copy(NERIX_KIND_LIST, m_site->GetControlWindow(), reinterpret_cast<DWORD*>(pixels.data()),
             static_cast<int>(pixels.size()), width, height);
        return pixels;
    }
    void Select(int index) {
        // Home and then index presses of Tab move the selection by the keys the control handles,
        // so Select(2) ends on item 2.
        SendMessageW(m_site->GetControlWindow(), WM_KEYDOWN, VK_HOME, 0);
        for (int i = 0; i < index; ++i)
            SendMessageW(m_site->GetControlWindow(), WM_KEYDOWN, VK_TAB, 0);
    }

    CLab m_lab;
    CControlSitePtr m_site;
    IDispatch* m_disp = nullptr;
    std::string m_prefix;
    std::string m_file;
};

TEST_F(ListOnXvnc, FourServersShowAsFourLiveTilesInTheirOwnColours) {
    auto items = LabItems();
    // Server 4 gets two clients, and only item 3 logs in. Item 4's failure must not touch the
    // other tiles.
    items.push_back({m_lab.HostText(4), "wrong"}); // a fifth tile that fails on its own
    NewList(items);
    std::vector<short> connectedAtEvent;
    // Each event records the connected count as it stands while the event runs, which is what the
    // later loop checks.
    m_events.onEvent = [&](const CRecordedEvent&) { connectedAtEvent.push_back(Connected()); };
    DispCall(m_disp, NXLIST_CONNECTALL);
    ASSERT_TRUE(WaitConnected(4));
    ASSERT_TRUE(PumpUntil([&] { return HasNetLine("[Net] 4 ended auth-failed"); }));
    m_events.onEvent = nullptr;
    EXPECT_EQ(4, Connected());
    EXPECT_EQ(5, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));

    // All attempts start at once, each with its position; each then ends with a clear and
    // the item's new state, the counts already true inside each event.
    std::vector<std::pair<long, long>> events = JournalEvents(m_prefix);
    // 15 is five NXLIST_CONNECTING events, one for each item in order, and then a clear and a
    // state event for each of the five items.
    ASSERT_EQ(15u, events.size());
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(std::make_pair(static_cast<long>(NXLIST_CONNECTING), i), events[static_cast<size_t>(i)]);
    std::vector<long> connectedItems, failedItems;
    short expectedCount = 0;
    // The pairs start at index 5. For k = 5, 7, 9, 11 and 13, events[k + 1] is the item's new
    // state, and the count at that event must already include it.
    for (size_t k = 5; k < events.size(); k += 2) {
        EXPECT_EQ(std::make_pair(static_cast<long>(NXLIST_STATUSCLEAR), 0L), events[k]);
        if (events[k + 1].first == NXLIST_ITEMCONNECTED) {
            connectedItems.push_back(events[k + 1].second);
            ++expectedCount;
        } else {
            EXPECT_EQ(NXLIST_ITEMDISCONNECTED, events[k + 1].first);
            failedItems.push_back(events[k + 1].second);
        }
        ASSERT_EQ(events.size(), connectedAtEvent.size());
        EXPECT_EQ(expectedCount, connectedAtEvent[k + 1]);
    }
    // Items finish in any order, so the indexes are sorted before they are compared.
    std::sort(connectedItems.begin(), connectedItems.end());
    EXPECT_EQ((std::vector<long>{0, 1, 2, 3}), connectedItems);
    EXPECT_EQ((std::vector<long>{4}), failedItems);

    // Each tile shows its server's colour; each item's screen is its server's, pixel for pixel.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Polls for up to 5 seconds; on failure the streamed value shows the pixel that was read,
        // in hex.
        EXPECT_TRUE(PumpUntil([&] { return TilePixel(i) == kColours[i]; }, 5000)) << std::hex << TilePixel(i);
        Select(i);
        int sw = 0, sh = 0, w = 0, h = 0;
        // The lab's copy of server i + 1 is the reference for the screen of selected item i.
        std::vector<uint32_t> expected = m_lab.Screen(i + 1, &sw, &sh);
        std::vector<uint32_t> got;
        // The result of the wait is not used; the size and content checks below report any
        // mismatch.
        PumpUntil([&] {
            got = CurrentScreen(&w, &h);
            return got == expected;
        });
        EXPECT_EQ(sw, w);
        EXPECT_EQ(sh, h);
        EXPECT_TRUE(got == expected);
    }
    // A new picture on one server reaches its tile: the screens are live.
    ASSERT_EQ("", m_lab.Command("paint 2 solid 101010"));
    EXPECT_TRUE(PumpUntil([&] { return TilePixel(1) == 0x101010; }, 5000));
    EXPECT_EQ(kColours[0], TilePixel(0));
    DispCall(m_disp, NXLIST_DISCONNECTALL);
    EXPECT_EQ(0, Connected());
}

TEST_F(ListOnXvnc, DisconnectingOneLeavesThreeAndAKilledServerFailsOnlyItsTile) {
    NewList(LabItems());
    DispCall(m_disp, NXLIST_CONNECTALL);
    ASSERT_TRUE(WaitConnected(4));
    Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal")();
    // The connected count drops to 3 at once, and the three events are journalled, before the call
    // returns.
    DispCall(m_disp, NXLIST_DISCONNECT, {A::Short(1), A::Short(0)});
    EXPECT_EQ(3, Connected());
    EXPECT_EQ((std::vector<std::pair<long, long>>{
                  {NXLIST_DISCONNECTING, 1}, {NXLIST_STATUSCLEAR, 0}, {NXLIST_ITEMDISCONNECTED, 1}}),
              JournalEvents(m_prefix));
    // The tile that was disconnected no longer shows its server's colour.
    EXPECT_NE(kColours[1], TilePixel(1));

    // Server 3 goes away under item 2.
    Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal")();
    // Server 3 is item 2. The loss is journalled only as ITEMDISCONNECTED, with no DISCONNECTING,
    // because nobody asked for it.
    ASSERT_EQ("", m_lab.Command("kill 3"));
    EXPECT_TRUE(PumpUntil([&] { return Connected() == 2; }));
    EXPECT_EQ((std::vector<std::pair<long, long>>{{NXLIST_ITEMDISCONNECTED, 2}}), JournalEvents(m_prefix));
    EXPECT_EQ((std::vector<std::string>{"[Net] 2 ended server-closed"}), NetLines());
    Select(2);
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_DISCONNECTED)); // it can be connected again
    // The others carry on: their screens still change.
    ASSERT_EQ("", m_lab.Command("paint 4 solid 808080"));
    EXPECT_TRUE(PumpUntil([&] { return TilePixel(3) == 0x808080; }, 5000));
    EXPECT_EQ(kColours[0], TilePixel(0));

    // The answer to "revive" is the new port. It is only checked to be non-empty and free of
    // "error".
    std::string port = m_lab.Command("revive 3");
    ASSERT_FALSE(port.empty());
    EXPECT_EQ(std::string::npos, port.find("error")) << port;
    DispCall(m_disp, NXLIST_DISCONNECTALL);
    EXPECT_EQ(0, Connected());
}

TEST_F(ListOnXvnc, RemoteControlOpensTheOperatingWindowAndDeleteDisconnectsFirst) {
    NewList(LabItems());
    // Connects only item 3, which is server 4, so the connected count to wait for is 1.
    DispCall(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(3), A::Short(0)});
    ASSERT_TRUE(WaitConnected(1));
    Select(3);
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_REMOTECONTROL, {A::Short(-1), A::Short(-1)}));
    HWND remote = Hook<PFN_NerixHookRemoteWindow>("NerixHookRemoteWindow")(NERIX_KIND_LIST, nullptr);
    ASSERT_NE(nullptr, remote);
    // A click in the operating window reaches the server at the same place.
    ASSERT_EQ("", m_lab.Command("watch 4"));
    SetForegroundWindow(remote);
    // The wait for the foreground is not asserted; up to 3 seconds are given for focus to arrive.
    PumpUntil([&] { return GetForegroundWindow() == remote; }, 3000);
    // The server must report the same coordinates as this client point, so the operating window
    // maps pixels one to one.
    POINT at = {25, 35};
    ClientToScreen(remote, &at);
    SetCursorPos(at.x, at.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    // A pump that never ends early: 500 ms for the click to reach the server.
    PumpUntil([] { return false; }, 500);
    // Spaces are added at both ends so the search matches a whole token.
    std::string events = " " + m_lab.Command("events 4") + " ";
    EXPECT_NE(std::string::npos, events.find(" button:1@25,35 ")) << events;

    // Deleting the item disconnects it first and closes its window.
    Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal")();
    // The item count goes from 4 to 3. The window closing and the event order show the item is
    // disconnected before it is deleted.
    DispCall(m_disp, NXLIST_DELETEITEM, {A::Short(3), A::Short(0)});
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_EQ(
        (std::vector<std::pair<long, long>>{
            {NXLIST_DISCONNECTING, 3}, {NXLIST_STATUSCLEAR, 0}, {NXLIST_ITEMDISCONNECTED, 3}, {NXLIST_ITEMDELETED, 3}}),
        JournalEvents(m_prefix));
    EXPECT_EQ(0, Connected());
    EXPECT_EQ(3, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
}

TEST_F(ListOnXvnc, AListOfOutsideHostsConnectsNothingAndFailsEachTileAtOnce) {
    // The guard is tested only when the environment turns it on; otherwise the test fails here.
    ASSERT_EQ("1", Env("NERIX_COMPONENT_LOOPBACK_ONLY"));
    // Every entry lies outside loopback: an IPv4 address with and without a port, a host name, and
    // a bracketed IPv6 address.
    NewList({{"192.0.2.10", "pw"}, {"office-pc01", "pw"}, {"10.1.2.3::5901", "pw"}, {"[2001:db8::1]::5900", ""}});
    auto counts = Hook<PFN_NerixHookNetCounts>("NerixHookNetCounts");
    LONG lookups = -1, sockets = -1;
    counts(&lookups, &sockets);
    DWORD start = GetTickCount();
    DispCall(m_disp, NXLIST_CONNECTALL);
    ASSERT_TRUE(PumpUntil([&] { return NetLines().size() == 4; }, 3000));
    // Fails if refusing all four items takes 2 seconds or more.
    EXPECT_LT(GetTickCount() - start, 2000u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(HasNetLine("[Net] " + std::to_string(i) + " ended not-loopback")) << i;
    LONG lookupsAfter = -1, socketsAfter = -1;
    counts(&lookupsAfter, &socketsAfter);
    // Unchanged counts mean no name lookup and no socket was made for any item.
    EXPECT_EQ(lookups, lookupsAfter);
    EXPECT_EQ(sockets, socketsAfter);
    EXPECT_EQ(0, Connected());
}

// --- leaks ---

int ThreadCount() {
    // The snapshot lists the threads of every process, so only those owned by this process are
    // counted; -1 means the snapshot failed.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Thread32First(snap, &entry); ok; ok = Thread32Next(snap, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snap);
    return count;
}

struct SResources {
    int handles = 0;
    int gdi = 0;
    int threads = 0;
    SIZE_T privateBytes = 0;
};

SResources Measure() {
    // Pending messages are handled before counting, so objects freed by queued work are not
    // counted.
    PumpPending();
    SResources r;
    r.handles = testing_gdi::CountKernelHandles();
    r.gdi = testing_gdi::CountGdiObjects();
    r.threads = ThreadCount();
    r.privateBytes = testing_gdi::CountCommittedPrivate();
    return r;
}

TEST_F(ListOnXvnc, AThousandConnectAndDisconnectCyclesLeaveNothingBehind) {
    NewList(LabItems());
    testing_gdi::WarmUpGdi();
    // One cycle first: what stays for good (the notice window class, the socket library) is
    // made there.
    DispCall(m_disp, NXLIST_CONNECTALL);
    ASSERT_TRUE(WaitConnected(4));
    DispCall(m_disp, NXLIST_DISCONNECTALL);
    auto clearJournal = Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal");
    clearJournal();
    // The baseline is taken after the warm-up cycle and a journal clear, so resources made once
    // for good are not counted as leaks.
    SResources before = Measure();
    int cycles = 0;
    DWORD start = GetTickCount();
    SResources middle;
    // 250 rounds with four items each make 1000 cycles; the middle measure at round 125 falls
    // after 500.
    for (int round = 0; round < 250; ++round) {
        if (round == 125)
            middle = Measure();
        clearJournal(); // the journal keeps every line: it is not the control's memory
        DispCall(m_disp, NXLIST_CONNECTALL);
        // Every other round waits for the screens; the others end the attempts under way.
        if (round % 2 == 0)
            ASSERT_TRUE(WaitConnected(4)) << round;
        else
            PumpUntil([&] { return Connected() >= 1; }, 2000);
        DispCall(m_disp, NXLIST_DISCONNECTALL);
        // Disconnecting everything must bring the count to 0 before the call returns, in both
        // kinds of round.
        ASSERT_EQ(0, Connected());
        cycles += 4;
    }
    SResources after = Measure();
    std::printf("[ list ] %d cycles in %lu ms; handles %d -> %d, GDI %d -> %d, threads %d -> %d, private %lu -> %lu"
                " -> %lu KB (after 0, 500, 1000)\n",
                cycles, GetTickCount() - start, before.handles, after.handles, before.gdi, after.gdi, before.threads,
                after.threads, static_cast<unsigned long>(before.privateBytes / 1024),
                static_cast<unsigned long>(middle.privateBytes / 1024),
                static_cast<unsigned long>(after.privateBytes / 1024));
    RecordProperty("figures", "handles " + std::to_string(before.handles) + "->" + std::to_string(after.handles) +
                                  " gdi " + std::to_string(before.gdi) + "->" + std::to_string(after.gdi) +
                                  " threads " + std::to_string(before.threads) + "->" + std::to_string(after.threads) +
                                  " private KB " + std::to_string(before.privateBytes / 1024) + "->" +
                                  std::to_string(after.privateBytes / 1024));
    EXPECT_EQ(1000, cycles);
    // The allowed growth is at most 4 kernel handles, 2 GDI objects, no threads, and under 6 MB of
    // private memory.
    EXPECT_LE(after.handles, before.handles + 4);
    EXPECT_LE(after.gdi, before.gdi + 2);
    EXPECT_LE(after.threads, before.threads);
    EXPECT_LT(after.privateBytes, before.privateBytes + 6 * 1024 * 1024);
}

} // namespace
