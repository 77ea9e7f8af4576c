// B10: the list control of Nerix.ocx with many items connected to the loopback VNC lab
// (tests/rfblab) while the servers' screens change. Prints the memory each item costs and the
// share of the CPU the process takes, and beside it, in the same run, what the same number of
// bare parked threads costs: the most a pool of threads could save against a thread per item.
//     list_bench LAB.TXT [ITEMS] [SECONDS]
#include <winsock2.h>
// (the socket headers first)
#include <psapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "component/NerixHooks.h"
#include "component/NerixIds.h"
#include "framework/ControlSite.h"
#include "framework/Dispatch.h"
#include "records/ConnectionRecord.h"

namespace {

class CNoEvents : public IControlEventTarget {
public:
    void OnControlEvent(UINT, DISPID, DISPPARAMS*) override {}
};

struct SServer {
    int port = 0;
    std::string password;
};

// Runs this thread's message loop for at least ms milliseconds, so the control's window messages
// and timers are dispatched while the bench waits. Each wait lasts at most 10 ms. The unsigned
// subtraction of GetTickCount values still gives the right elapsed time when the counter wraps.
void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } while (GetTickCount() - start < ms);
}

// One snapshot of what the process costs: committed private bytes, working set, the number of its
// threads, kernel plus user time in FILETIME's 100 ns units, and the tick count in milliseconds at
// which it was taken.
struct SSample {
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
    int threads = 0;
    ULONGLONG cpu100ns = 0;
    DWORD at = 0;
};

// Committed private memory, region by region (PrivateUsage reads 0 under Wine).
SIZE_T CommittedPrivate() {
    // Walks the address space one region at a time, starting at address zero, until VirtualQuery
    // fails. If the next region's start is not above the current one, the walk has reached the top
    // of the address space and stops instead of looping.
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return total;
}

// Only WorkingSetSize is taken from the counters; private bytes come from the region walk instead.
SSample Sample() {
    SSample s;
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
    s.privateBytes = CommittedPrivate();
    s.workingSet = memory.WorkingSetSize;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    // The snapshot lists the threads of every process, so only those whose owner is this process
    // are counted.
    for (BOOL ok = Thread32First(snap, &entry); ok; ok = Thread32Next(snap, &entry))
        s.threads += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snap);
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    // Joins the two 32-bit halves into one 64-bit count of 100 ns units.
    auto value = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    s.cpu100ns = value(kernel) + value(user);
    s.at = GetTickCount();
    return s;
}

// Share of one core, in percent, between two samples.
double CoreShare(const SSample& a, const SSample& b) {
    // Converts the CPU delta to seconds (divide by 1e7) and then to a percentage of the wall time.
    // For example, samples 2000 ms apart with 3,000,000 units of CPU between them give 0.3 s / 2 s
    // × 100 = 15%. With zero wall time it returns 0 rather than dividing by zero.
    double wall = (b.at - a.at) / 1000.0;
    return wall > 0 ? (b.cpu100ns - a.cpu100ns) / 1e7 / wall * 100.0 : 0.0;
}

// Sends lab commands from a thread of its own: a new pattern on one server after the other.
class CPainter {
public:
    CPainter(int port, int servers) : m_port(port), m_servers(servers) {}
    // The thread captures this, so the painter must outlive the thread. Stop joins the thread and
    // must run before the object goes.
    void Start() {
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }
    // Returns the number of paint commands that got a reply line. The count is read after the
    // join, so it is final.
    int Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_paints;
    }

private:
    void Run() {
        // Talks to the lab's control port on loopback. If the connection is refused, the thread
        // ends at once and Stop reports zero paints.
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(m_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            closesocket(s);
            return;
        }
        // seed % m_servers + 1 picks the servers in turn, 1-based. With 3 servers, seeds 1, 2, 3,
        // 4 paint servers 2, 3, 1, 2, and each pattern number differs from the last.
        for (int seed = 1; !m_stop; ++seed) {
            std::string line =
                "paint " + std::to_string(seed % m_servers + 1) + " pattern " + std::to_string(seed) + "\n";
            send(s, line.data(), static_cast<int>(line.size()), 0);
            char c;
            // Reads the reply a byte at a time up to its newline, so only one command is in flight
            // and the rate follows the lab's answers.
            while (recv(s, &c, 1, 0) == 1 && c != '\n') {
            }
            ++m_paints;
        }
        closesocket(s);
    }

    int m_port;
    int m_servers;
    // Atomic because the main thread writes it while the painter thread reads it.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_paints{0};
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: list_bench LAB.TXT [ITEMS] [SECONDS]\n");
        return 2;
    }
    // Defaults are 64 items and 20 seconds; a non-numeric argument makes atoi return 0.
    const int items = argc > 2 ? std::atoi(argv[2]) : 64;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 20;
    std::ifstream lab(argv[1]);
    int controlPort = 0;
    std::vector<SServer> servers;
    std::string kind;
    // The lab file is read as whitespace-separated words: "control PORT" and "server N PORT
    // PASSWORD DISPLAY", where N and DISPLAY are read and dropped. Any other word is skipped on
    // its own.
    while (lab >> kind) {
        if (kind == "control") {
            lab >> controlPort;
        } else if (kind == "server") {
            int n = 0, display = 0;
            SServer s;
            lab >> n >> s.port >> s.password >> display;
            servers.push_back(s);
        }
    }
    if (!controlPort || servers.empty()) {
        std::fprintf(stderr, "list_bench: no lab in %s\n", argv[1]);
        return 1;
    }
    WSADATA wsa;
    // Winsock is for the painter's socket and OLE is for hosting the control; both are undone at
    // the end of main in reverse order.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    OleInitialize(nullptr);

    // The list file: items spread over the servers (they share their desktops).
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // A fixed name in the temp directory, so each run overwrites the last list.
    std::string path = std::string(temp) + "list_bench.nxl";
    {
        std::ofstream out(path, std::ios::binary);
        // Each record gets the tag that follows the previous one, starting from kRecordTagSeed.
        uint32_t tag = kRecordTagSeed;
        for (int i = 0; i < items; ++i) {
            // Items go to the servers round robin. For example, 64 items on 3 servers give 22, 21
            // and 21 items.
            const SServer& s = servers[static_cast<size_t>(i) % servers.size()];
            tag = NextRecordTag(tag);
            ConnectionRecord r;
            r.host = ("127.0.0.1::" + std::to_string(s.port)).c_str();
            r.password = s.password.c_str();
            r.transport = 1;
            r.quality = 0;
            CString line;
            EncodeRecordLine(r, tag, "", line);
            // Records are written one per line, each ended with CRLF.
            out << line.Str() << "\r\n";
        }
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NerixListBench";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"list bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                0, 0, 1024, 768, nullptr, nullptr, wc.hInstance, nullptr);
    CNoEvents events;
    HRESULT hr = S_OK;
    // Hosts the list at 1000×720 inside the 1024×768 window. On failure, hr holds the reason,
    // which is printed.
    CControlSitePtr site =
        CControlSite::Create(host, CLSID_NerixList, 1008, RECT{0, 0, 1000, 720}, WS_VISIBLE, &events, &hr);
    if (!site) {
        std::fprintf(stderr, "list_bench: no list control (0x%08lX)\n", static_cast<unsigned long>(hr));
        return 1;
    }
    IDispatch* list = site->GetDispatch();
    DispCallBool(list, NXLIST_OPENLIST, {CDispArg::Text(path.c_str()), CDispArg::Bool(FALSE)});
    // Lets the opened list settle before the idle baseline is taken; the per-item memory deltas
    // are measured from that baseline.
    Pump(1000);
    const SSample idle = Sample();

    DWORD start = GetTickCount();
    DispCall(list, NXLIST_CONNECTALL);
    short connected = 0;
    // Polls the connected count about every 100 ms for up to 60 s and stops early once every item
    // is up. If time runs out, connected keeps the last count seen.
    while (GetTickCount() - start < 60000) {
        Pump(100);
        connected = DispCallShort(list, NXLIST_GETCONNECTEDCOUNT);
        if (connected == items)
            break;
    }
    const DWORD connectMs = GetTickCount() - start;
    // The 2 s pause lets connection setup finish; the 5 s window from still to stillEnd measures
    // CPU while the screens do not change.
    Pump(2000);
    const SSample still = Sample();
    Pump(5000);
    const SSample stillEnd = Sample();

    CPainter painter(controlPort, static_cast<int>(servers.size()));
    painter.Start();
    // Waits a second so updates are already flowing before the busy window opens. The painter runs
    // in this process, so its CPU is part of the busy share.
    Pump(1000);
    const SSample busy = Sample();
    Pump(static_cast<DWORD>(seconds) * 1000);
    const SSample busyEnd = Sample();
    int paints = painter.Stop();
    // Read before DisconnectAll to show whether the connections survived the load.
    short stillConnected = DispCallShort(list, NXLIST_GETCONNECTEDCOUNT);
    DispCall(list, NXLIST_DISCONNECTALL);
    Pump(500);
    // The baseline for the bare-thread figures: taken after disconnecting and before any parked
    // thread exists.
    const SSample after = Sample();

    // The same number of bare threads, each parked as a connection's thread waits.
    std::vector<HANDLE> wake;
    std::vector<std::thread> parked;
    // A manual-reset stop event, so one SetEvent releases every thread and stays set. The bench
    // never sets the auto-reset wake events, so each thread stays blocked until stop. A wake would
    // return WAIT_OBJECT_0 and loop; stop returns WAIT_OBJECT_0 + 1 and ends the thread.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (int i = 0; i < items; ++i) {
        wake.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        HANDLE mine = wake.back();
        parked.emplace_back([mine, stop] {
            std::vector<uint8_t> buffer(64 * 1024); // the receive buffer a list item's thread has
            HANDLE waits[2] = {mine, stop};
            while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0)
                buffer[0]++;
        });
    }
    Pump(1000);
    const SSample threads = Sample();
    Pump(5000);
    const SSample threadsEnd = Sample();
    SetEvent(stop);
    for (std::thread& t : parked)
        t.join();
    // The stop event and the wake events are reused by the second group, so stop must be unset
    // again first.
    ResetEvent(stop);

    // The same again with a 256 KB stack reserve each (CreateThread) in place of the default.
    struct SPark {
        HANDLE wake, stop;
    };
    // Sized before any thread starts and never resized, so each &parks[i] handed to a thread stays
    // valid while it runs.
    std::vector<SPark> parks(static_cast<size_t>(items));
    std::vector<HANDLE> small;
    Pump(500);
    // Taken after the first group has been joined, so the second group's delta covers only its own
    // threads.
    const SSample beforeSmall = Sample();
    for (int i = 0; i < items; ++i) {
        parks[static_cast<size_t>(i)] = {wake[static_cast<size_t>(i)], stop};
        // STACK_SIZE_PARAM_IS_A_RESERVATION makes 256 KB the reserved stack size rather than the
        // committed size. The capture-less lambda converts to the thread start function.
        small.push_back(CreateThread(
            nullptr, 256 * 1024,
            [](void* p) -> DWORD {
                auto* park = static_cast<SPark*>(p);
                std::vector<uint8_t> buffer(64 * 1024);
                HANDLE waits[2] = {park->wake, park->stop};
                while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0)
                    buffer[0]++;
                return 0;
            },
            &parks[static_cast<size_t>(i)], STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    }
    Pump(1000);
    const SSample smallSample = Sample();
    SetEvent(stop);
    // Each thread is waited for before its handle is closed. The wake events and stop are closed
    // only after that, so no thread is still waiting on them.
    for (HANDLE h : small) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    for (HANDLE h : wake)
        CloseHandle(h);
    CloseHandle(stop);

    const double kb = 1024.0;
    std::printf("B10 items=%d servers=%zu screen=320x240x32 connected=%d (still %d after the run) connect_ms=%lu\n",
                items, servers.size(), connected, stillConnected, connectMs);
    // The per-item figure is (busyEnd - idle) / items. For example, 40,000 KB idle and 59,200 KB
    // after the busy run with 64 items give 300 KB per item.
    std::printf("B10 memory: private %.0f KB idle, %.0f KB connected: %.0f KB per item (framebuffer 300 KB);"
                " working set %.0f KB per item; threads %d -> %d; after DisconnectAll %.0f KB private\n",
                idle.privateBytes / kb, busyEnd.privateBytes / kb,
                (static_cast<double>(busyEnd.privateBytes) - idle.privateBytes) / kb / items,
                (static_cast<double>(busyEnd.workingSet) - idle.workingSet) / kb / items, idle.threads, busyEnd.threads,
                after.privateBytes / kb);
    // The machine share halves the one-core figure, for the 2 cores the label names.
    std::printf("B10 cpu: %.1f%% of one core with still screens, %.1f%% of one core (%.1f%% of the machine's 2 cores)"
                " while %d screens changed in %d s\n",
                CoreShare(still, stillEnd), CoreShare(busy, busyEnd), CoreShare(busy, busyEnd) / 2, paints, seconds);
    std::printf("B10 bare parked threads: %.0f KB private and %.0f KB working set per thread, %.2f%% of one core"
                " for all %d\n",
                (static_cast<double>(threads.privateBytes) - after.privateBytes) / kb / items,
                (static_cast<double>(threads.workingSet) - after.workingSet) / kb / items,
                CoreShare(threads, threadsEnd), items);
    std::printf("B10 bare parked threads with a 256 KB stack: %.0f KB private and %.0f KB working set per thread\n",
                (static_cast<double>(smallSample.privateBytes) - beforeSmall.privateBytes) / kb / items,
                (static_cast<double>(smallSample.workingSet) - beforeSmall.workingSet) / kb / items);
    // The control is released while its parent window and OLE still exist; then the window is
    // destroyed and OLE and Winsock are shut down.
    site.reset();
    DestroyWindow(host);
    OleUninitialize();
    WSACleanup();
    // Exits with 0 only if every item connected within the 60 s limit.
    return connected == items ? 0 : 1;
}
