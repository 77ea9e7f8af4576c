#include "GdiCount.h"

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
    if (!query || query(::GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return -1;
    const BYTE* peb = reinterpret_cast<const BYTE*>(info.PebBaseAddress);
    const BYTE* table = nullptr;
    std::memcpy(&table, peb + kTableOffset, sizeof table);
    if (!table)
        return -1;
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
    return count;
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
