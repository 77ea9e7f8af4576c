// The owner-thread lock under load: 8 threads draw 10,000 batches each on one bitmap, each batch
// filling one rectangle with a colour of its own and reading it back while the lock is held,
// while a ninth thread keeps calling Unlock without owning the lock. Every batch must find its
// own colour whole, and all threads must finish within a bounded wait.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "graphics/DibBitmap.h"

namespace {

constexpr int kThreads = 8;
constexpr int kBatches = 10000;
constexpr DWORD kBoundMs = 100000;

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

} // namespace

TEST(LockStress, EightThreadsOfBatchesNeverTearAndForeignUnlocksAreRefused) {
    SShared shared;
    ASSERT_TRUE(shared.bitmap.CreateBlank(32, 8, 8));
    std::vector<SWorker> workers(kThreads);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i) {
        workers[i] = {&shared, i};
        HANDLE t = ::CreateThread(nullptr, 0, Draw, &workers[i], 0, nullptr);
        ASSERT_NE(nullptr, t);
        threads.push_back(t);
    }
    HANDLE intruder = ::CreateThread(nullptr, 0, ForeignUnlock, &shared, 0, nullptr);
    ASSERT_NE(nullptr, intruder);
    DWORD waited = ::WaitForMultipleObjects(kThreads, threads.data(), TRUE, kBoundMs);
    shared.stop = true;
    ::WaitForSingleObject(intruder, 10000);
    ::CloseHandle(intruder);
    ASSERT_EQ(WAIT_OBJECT_0, waited) << "deadlock or starvation: " << shared.batches.load() << " of "
                                     << kThreads * kBatches << " batches done";
    for (HANDLE t : threads)
        ::CloseHandle(t);
    EXPECT_EQ(kThreads * kBatches, shared.batches.load());
    EXPECT_EQ(0, shared.torn.load());
    EXPECT_EQ(0u, shared.bitmap.m_ownerThread.load());
    EXPECT_EQ(0, shared.bitmap.m_lockCount);
}
