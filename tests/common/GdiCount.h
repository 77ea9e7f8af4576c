// Counting what a process holds, for leak tests: GDI objects, USER objects and kernel handles.
// GetGuiResources answers 0 under Wine, so GDI objects come from the GDI shared handle table
// that the process environment block points to, and USER objects from the process's windows
// and menus. A counter that cannot count records a test failure (and answers -1), so that a
// leak check never passes without counting.
#pragma once

#include <cstddef>
#include <functional>

namespace testing_gdi {

// Live GDI objects of this process.
int CountGdiObjects();
// Windows of this process (top-level and child) and its menus.
int CountUserObjects();
// Kernel handles of this process (GetProcessHandleCount, or the handle values in use under Wine).
int CountKernelHandles();
// Committed private memory of this process, in bytes, region by region (the process counters
// read 0 under Wine).
size_t CountCommittedPrivate();

// Creates and deletes what the first device-context use leaves behind, so that later counts
// measure only the code under test.
void WarmUpGdi();
// Makes what the first window and menu of a thread leave behind.
void WarmUpUser();

struct SResourceCounts {
    int gdi = 0;
    int user = 0;
    int kernel = 0;
};
SResourceCounts CountResources();

// Runs body a few times to warm up, then `times` times between two counts, and records a
// failure naming `what` for each kind of resource that grew.
void ExpectNoGrowth(const char* what, int times, const std::function<void()>& body);

} // namespace testing_gdi
