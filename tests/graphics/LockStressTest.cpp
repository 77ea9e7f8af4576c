// The owner-thread lock under load: 8 threads draw 10,000 batches each on one bitmap, each batch
// filling one rectangle with a colour of its own and reading it back while the lock is held,
// while a ninth thread keeps calling Unlock without owning the lock. Every batch must find its
// own colour whole, and all threads must finish within a bounded wait.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "graphics/DibBitmap.h"

namespace {

constexpr int kThreads = 8;
constexpr int kBatches = 10000;
constexpr DWORD kBoundMs = 60000; // a normal run takes seconds

struct SShared {
    CDibBitmap bitmap;
    std::atomic<int> torn{0};
    std::atomic<int> batches{0};
    std::atomic<bool> stop{false};
};

struct SWorker {
    SShared* shared;
    int index;
};

// The rectangle's pixels as stored (32 bits: blue, green, red, unused).
bool Whole(CDibBitmap& b, int x0, int y0, COLORREF colour) {
    ::GdiFlush();
    for (int y = y0; y < y0 + 6; ++y)
        for (int x = x0; x < x0 + 6; ++x) {
            const BYTE* p = b.GetPixelAddress(x, y);
            if (!p || RGB(p[2], p[1], p[0]) != colour)
                return false;
        }
    return true;
}

DWORD WINAPI Draw(void* p) {
    SWorker* w = static_cast<SWorker*>(p);
    CDibBitmap& b = w->shared->bitmap;
    for (int i = 0; i < kBatches; ++i) {
        // Overlapping rectangles, so that an unguarded batch would mix colours.
        const int x = (i + w->index) % 3, y = (i / 3 + w->index) % 3;
        const COLORREF colour = RGB(w->index * 30 + 1, i & 0xFF, (i >> 8) & 0xFF);
        b.BeginDraw();
        b.FillSolidRect(x, y, 6, 6, colour);
        if (!Whole(b, x, y, colour))
            ++w->shared->torn;
        b.EndDraw();
        ++w->shared->batches;
    }
    return 0;
}

DWORD WINAPI ForeignUnlock(void* p) {
    SShared* shared = static_cast<SShared*>(p);
    while (!shared->stop.load()) {
        shared->bitmap.Unlock();
        ::SwitchToThread();
    }
    return 0;
}

// A thread that faults inside a broken batch ends the run at once with a message, instead of
// waiting for a debugger until the ctest time-out.
LONG WINAPI ReportFault(EXCEPTION_POINTERS* e) {
    std::printf("a drawing thread faulted (code %08lX): the lock let two batches in\n",
                static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode));
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

TEST(LockStress, EightThreadsOfBatchesNeverTearAndForeignUnlocksAreRefused) {
    // Left alive when the wait runs out: the threads may still be inside it.
    SShared* shared = new SShared;
    LPTOP_LEVEL_EXCEPTION_FILTER previous = ::SetUnhandledExceptionFilter(ReportFault);
    ASSERT_TRUE(shared->bitmap.CreateBlank(32, 8, 8));
    std::vector<SWorker>& workers = *new std::vector<SWorker>(kThreads);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i) {
        workers[i] = {shared, i};
        HANDLE t = ::CreateThread(nullptr, 0, Draw, &workers[i], 0, nullptr);
        ASSERT_NE(nullptr, t);
        threads.push_back(t);
    }
    HANDLE intruder = ::CreateThread(nullptr, 0, ForeignUnlock, shared, 0, nullptr);
    ASSERT_NE(nullptr, intruder);
    DWORD waited = ::WaitForMultipleObjects(kThreads, threads.data(), TRUE, kBoundMs);
    shared->stop = true;
    if (waited != WAIT_OBJECT_0) {
        ADD_FAILURE() << "deadlock or starvation: " << shared->batches.load() << " of " << kThreads * kBatches
                      << " batches done, " << shared->torn.load() << " torn";
        std::fflush(stdout);
        ::TerminateProcess(::GetCurrentProcess(), 1); // the threads cannot be ended cleanly
    }
    ::WaitForSingleObject(intruder, 10000);
    ::CloseHandle(intruder);
    for (HANDLE t : threads)
        ::CloseHandle(t);
    EXPECT_EQ(kThreads * kBatches, shared->batches.load());
    EXPECT_EQ(0, shared->torn.load());
    EXPECT_EQ(0u, shared->bitmap.m_ownerThread.load());
    EXPECT_EQ(0, shared->bitmap.m_lockCount);
    ::SetUnhandledExceptionFilter(previous);
    delete shared;
    delete &workers;
}
