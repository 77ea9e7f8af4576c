#include "GdiCount.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <cstring>

namespace testing_gdi {

namespace {
constexpr size_t kTableOffset = 0xF8; // GdiSharedHandleTable in the x64 PEB
constexpr int kEntries = 65536;
constexpr size_t kEntrySize = 24;
constexpr size_t kProcessIdOffset = 8;
constexpr size_t kTypeOffset = 14;

bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
} // namespace

int CountGdiObjects() {
    ::GdiFlush();
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info = {};
    if (!query || query(::GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0) {
        ADD_FAILURE() << "cannot count GDI objects: no process information";
        return -1;
    }
    const BYTE* peb = reinterpret_cast<const BYTE*>(info.PebBaseAddress);
    const BYTE* table = nullptr;
    std::memcpy(&table, peb + kTableOffset, sizeof table);
    if (!table) {
        ADD_FAILURE() << "cannot count GDI objects: no shared handle table";
        return -1;
    }
    bool filter = !UnderWine();
    WORD pid = static_cast<WORD>(::GetCurrentProcessId());
    int count = 0;
    for (int i = 0; i < kEntries; ++i) {
        const BYTE* entry = table + i * kEntrySize;
        if (entry[kTypeOffset] == 0)
            continue;
        WORD owner = 0;
        std::memcpy(&owner, entry + kProcessIdOffset, sizeof owner);
        if (filter && owner != pid)
            continue;
        ++count;
    }
    // A process that has drawn anything holds a font, a brush and a palette at least.
    if (count == 0) {
        ADD_FAILURE() << "cannot count GDI objects: the table is empty";
        return -1;
    }
    return count;
}

namespace {

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid != ::GetCurrentProcessId())
        return TRUE;
    ++*reinterpret_cast<int*>(count);
    ::EnumChildWindows(window, CountChild, count);
    return TRUE;
}

// Menus by probing the USER handle table: under Wine a handle whose upper word is 0 matches an
// entry of any generation, so the entries can be walked by index.
int CountMenus() {
    int count = 0;
    for (UINT_PTR index = 0; index < 0x8000; ++index) {
        HMENU menu = reinterpret_cast<HMENU>(0x20 + (index << 1));
        if (::IsMenu(menu))
            ++count;
    }
    return count;
}

} // namespace

int CountUserObjects() {
    DWORD gui = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    if (gui > 0 && !UnderWine())
        return static_cast<int>(gui);
    int count = 0;
    ::EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are not listed by EnumWindows.
    HWND messageOnly = nullptr;
    while ((messageOnly = ::FindWindowExW(HWND_MESSAGE, messageOnly, nullptr, nullptr)) != nullptr)
        CountOwnWindow(messageOnly, reinterpret_cast<LPARAM>(&count));
    // The probe must see a menu that certainly exists, or it cannot count menus here.
    HMENU probe = ::CreatePopupMenu();
    int menus = CountMenus();
    bool seen = probe && ::IsMenu(reinterpret_cast<HMENU>(reinterpret_cast<UINT_PTR>(probe) & 0xFFFF));
    ::DestroyMenu(probe);
    if (!seen || menus < 1) {
        ADD_FAILURE() << "cannot count menus";
        return -1;
    }
    return count + menus - 1;
}

int CountKernelHandles() {
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0)
        return static_cast<int>(count);
    // Wine answers no count: walk the handle values instead (multiples of 4 from 4).
    int walked = 0;
    for (UINT_PTR value = 4; value < 0x40000; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++walked;
    }
    // Every process holds a few handles (its console, its heap, its registry roots).
    if (walked == 0) {
        ADD_FAILURE() << "cannot count kernel handles";
        return -1;
    }
    return walked;
}

size_t CountCommittedPrivate() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; ::VirtualQuery(at, &info, sizeof(info)) == sizeof(info);) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return total;
}

SResourceCounts CountResources() {
    SResourceCounts c;
    c.gdi = CountGdiObjects();
    c.user = CountUserObjects();
    c.kernel = CountKernelHandles();
    return c;
}

void WarmUpUser() {
    // The first window of a thread brings windows of the platform's own (input method and the
    // like) that stay.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(window);
    ::DestroyMenu(::CreateMenu());
}

void ExpectNoGrowth(const char* what, int times, const std::function<void()>& body) {
    WarmUpGdi();
    WarmUpUser();
    for (int i = 0; i < 3; ++i)
        body();
    SResourceCounts before = CountResources();
    for (int i = 0; i < times; ++i)
        body();
    SResourceCounts after = CountResources();
    EXPECT_GE(before.gdi, after.gdi) << what << ": GDI objects grew over " << times << " runs";
    EXPECT_GE(before.user, after.user) << what << ": USER objects grew over " << times << " runs";
    EXPECT_GE(before.kernel, after.kernel) << what << ": kernel handles grew over " << times << " runs";
}

void WarmUpGdi() {
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SetPixel(memory, 0, 0, RGB(1, 2, 3));
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

} // namespace testing_gdi
