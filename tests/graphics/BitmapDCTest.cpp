/*
 * Tests the thread lock and drawing batch of CDibBitmap, the pen memory and handle lending of
 * CBitmapDC, several text, screen and copy operations, and the GDI object balance of every
 * operation. The lock tests read the fields m_ownerThread, m_lockCount and m_drawDC directly. A
 * batch opened by BeginDraw holds the lock and one device context until EndDraw, so a second
 * thread blocks meanwhile. The leak checks take a baseline only after testing_gdi::WarmUpGdi or a
 * first full run, then require the GDI object count to come back to it exactly.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "GdiCount.h"
#include "GraphicsTestIds.h"
#include "graphics/BitmapDC.h"
#include "graphics/DibBitmap.h"
#include "graphics/FontDescription.h"

namespace {

// Both events are manual-reset and start unsignalled, so once set they stay set for every later
// wait on them.
class Events {
public:
    Events()
        : started(::CreateEventA(nullptr, TRUE, FALSE, nullptr)), done(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Events() {
        ::CloseHandle(started);
        ::CloseHandle(done);
    }
    HANDLE started;
    HANDLE done;
};

// Passed to SetPixelThread as its parameter; the caller must keep both objects alive until the
// thread has finished, which the test ensures by waiting on the thread before returning.
struct ThreadCall {
    CDibBitmap* bitmap;
    Events* events;
};

// started is set before SetPixel, so the main thread knows the call is about to begin; done is set
// only after SetPixel returns, so done stays unsignalled for as long as the call is blocked.
DWORD WINAPI SetPixelThread(void* p) {
    ThreadCall* call = static_cast<ThreadCall*>(p);
    ::SetEvent(call->events->started);
    call->bitmap->SetPixel(1, 1, RGB(0, 0, 255));
    ::SetEvent(call->events->done);
    return 0;
}

DWORD WINAPI UnlockThread(void* p) {
    static_cast<CDibBitmap*>(p)->Unlock();
    return 0;
}

// ASSERT_NE returns from this void helper on failure, so a thread that failed to start is never
// waited on or closed.
void RunAndJoin(LPTHREAD_START_ROUTINE routine, void* argument) {
    HANDLE thread = ::CreateThread(nullptr, 0, routine, argument, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

} // namespace

// ---- lock and batch ----------------------------------------------------------------------------

TEST(BitmapLock, OwnerReentersAndKeepsItsCount) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 4));
    b.Lock();
    b.SetPixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), b.GetPixel(0, 0));
    // Lock records the calling thread as owner and a count of 1; Unlock clears both back to 0.
    EXPECT_EQ(::GetCurrentThreadId(), b.m_ownerThread.load());
    EXPECT_EQ(1, b.m_lockCount);
    b.Unlock();
    EXPECT_EQ(0u, b.m_ownerThread.load());
    EXPECT_EQ(0, b.m_lockCount);
}

TEST(BitmapLock, UnlockFromAnotherThreadChangesNothing) {
    CDibBitmap b;
    // Two locks and no CreateBlank: the lock works on a bitmap that has no pixels. The count of 2
    // must survive the foreign Unlock, and both unlocks by the owner are then needed to clear the
    // owner.
    b.Lock();
    b.Lock();
    RunAndJoin(UnlockThread, &b);
    EXPECT_EQ(::GetCurrentThreadId(), b.m_ownerThread.load());
    EXPECT_EQ(2, b.m_lockCount);
    b.Unlock();
    b.Unlock();
    EXPECT_EQ(0u, b.m_ownerThread.load());
}

TEST(BitmapLock, SecondThreadWaitsForTheBatch) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 4));
    b.FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
    Events events;
    ThreadCall call = {&b, &events};
    b.BeginDraw();
    ASSERT_NE(nullptr, b.m_drawDC);
    HANDLE thread = ::CreateThread(nullptr, 0, SetPixelThread, &call, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // Waiting up to 10 seconds for started proves the thread is running, so the 300 ms timeout on
    // done below comes from a blocked SetPixel and not from a late start.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(events.started, 10000));
    // The other thread cannot get through while the batch is open.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(events.done, 300));
    b.SetPixel(1, 1, RGB(255, 0, 0)); // the owner re-enters freely
    // The owner's own SetPixel locks and unlocks inside the batch, so only the lock taken by
    // BeginDraw is left afterwards.
    EXPECT_EQ(1, b.m_lockCount);
    b.EndDraw();
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(events.done, 10000));
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    // Blue wins over the owner's red because the other thread's SetPixel can only run after
    // EndDraw.
    EXPECT_EQ(RGB(0, 0, 255), b.GetPixel(1, 1));
    EXPECT_EQ(0u, b.m_ownerThread.load());
}

TEST(BitmapLock, BatchOperationsShareOneDC) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 8, 8));
    b.BeginDraw();
    // The batch's HDC is kept so the test can confirm that the pen selection, MoveTo and LineTo
    // all worked on this same DC.
    HDC batch = b.m_drawDC->m_hDC;
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    b.SelectPen(&pen); // stays in the batch's DC
    b.MoveTo(0, 3);
    b.LineTo(8, 3);
    EXPECT_EQ(batch, b.m_drawDC->m_hDC);
    // The line is read back once while the batch is open and once after EndDraw has cleared
    // m_drawDC.
    EXPECT_EQ(RGB(255, 0, 0), b.GetPixel(5, 3));
    b.EndDraw();
    EXPECT_EQ(nullptr, b.m_drawDC);
    EXPECT_EQ(RGB(255, 0, 0), b.GetPixel(6, 3));
}

// ---- selection with remembering ----------------------------------------------------------------

TEST(BitmapDC, RepeatedSelectionsReturnTheFirstPredecessor) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 4));
    // Warming up first keeps one-time GDI allocations out of the baseline count.
    testing_gdi::WarmUpGdi();
    int before = testing_gdi::CountGdiObjects();
    {
        CPen p1(PS_SOLID, 1, RGB(1, 0, 0)), p2(PS_SOLID, 1, RGB(2, 0, 0)), p3(PS_SOLID, 1, RGB(3, 0, 0));
        CBitmapDC dc;
        ASSERT_TRUE(dc.OpenOn(&b));
        HGDIOBJ original = ::GetCurrentObject(dc.m_hDC, OBJ_PEN);
        // Every SelectPen returns the DC's original pen, not the pen selected just before it, and
        // m_oldPen holds that original.
        EXPECT_EQ(original, dc.SelectPen(&p1));
        EXPECT_EQ(original, dc.SelectPen(&p2));
        EXPECT_EQ(original, dc.SelectPen(&p3));
        EXPECT_EQ(p3.m_hObject, ::GetCurrentObject(dc.m_hDC, OBJ_PEN));
        EXPECT_EQ(original, dc.m_oldPen);
        // Close: the original pen goes back before the DC is deleted, so p3 is free again.
        dc.Close();
        EXPECT_EQ(nullptr, dc.m_hDC);
        // DeleteObject on p3 succeeds only once p3 is no longer selected into any DC, so its
        // success shows that Close put the original pen back.
        EXPECT_TRUE(p3.DeleteObject());
    }
    // The count is taken after the three pens have left scope, so all three of them and the DC
    // must be gone.
    EXPECT_EQ(before, testing_gdi::CountGdiObjects());
}

TEST(BitmapDC, BorrowedHandleGoesBackToTheLender) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 4, 4));
    CBitmapDC lender;
    ASSERT_TRUE(lender.OpenOn(&b));
    HDC handle = lender.m_hDC;
    {
        CBitmapDC borrower;
        // Borrow moves the handle: the lender's m_hDC stays null while the borrower lives and is
        // restored when the borrower is destroyed.
        ASSERT_TRUE(borrower.Borrow(&lender));
        EXPECT_EQ(handle, borrower.m_hDC);
        EXPECT_EQ(nullptr, lender.m_hDC);
    }
    EXPECT_EQ(handle, lender.m_hDC);
}

// ---- text with a font, screen, copies ----------------------------------------------------------

TEST(BitmapDC, TextOutFontKeepsTheCurrentFontAndColour) {
    // The same checks run with a null face and with an empty face.
    for (const char* face : {static_cast<const char*>(nullptr), ""}) {
        CDibBitmap b;
        ASSERT_TRUE(b.CreateBlank(24, 60, 20));
        b.FillSolidRect(0, 0, 60, 20, RGB(255, 255, 255));
        // The red set before BeginDraw is replaced inside the batch by green, and TextOutFont with
        // kNoColour must draw in that current green.
        b.SetTextColor(RGB(255, 0, 0));
        b.BeginDraw(); // keeps the DC state across the operations
        b.SetTextColor(RGB(0, 128, 0));
        b.SetBkMode(OPAQUE);
        b.TextOutFont(2, 2, "WWW", 3, kNoColour, 90, face);
        // After the call the background mode reads TRANSPARENT although OPAQUE was set before it,
        // while the text colour stays the green set in the batch.
        EXPECT_EQ(TRANSPARENT, b.GetBkMode());
        EXPECT_EQ(RGB(0, 128, 0), b.GetTextColor());
        b.EndDraw();
        int green = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                green += b.GetPixel(x, y) == RGB(0, 128, 0);
        // More than 10 green pixels shows the text was drawn in the current colour.
        EXPECT_GT(green, 10);
    }
}

TEST(BitmapDC, TextWithAFaceLeavesNoFontBehind) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 100, 30));
    testing_gdi::WarmUpGdi();
    // The first call stays outside the count so that font setup done once does not show; only the
    // second TextOutFont and the measurement are counted. Each of the two characters takes two
    // bytes, hence the length 4.
    b.TextOutFont(0, 0, "表示", 4, RGB(0, 0, 0), 120, "ＭＳ ゴシック");
    int before = testing_gdi::CountGdiObjects();
    b.TextOutFont(0, 0, "表示", 4, RGB(0, 0, 0), 120, "ＭＳ ゴシック");
    RECT r = {0, 0, 0, 0};
    b.MeasureTextFont(&r, CString("表示"), 120, CString("ＭＳ ゴシック"));
    EXPECT_GT(r.right, 0);
    EXPECT_GT(r.bottom, 0);
    EXPECT_EQ(before, testing_gdi::CountGdiObjects());
}

TEST(BitmapDC, GrabScreenClipsANegativeScreenX) {
    const COLORREF sentinel = RGB(0x12, 0x34, 0x56);
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 40, 4));
    b.FillSolidRect(0, 0, 40, 4, sentinel);
    // Paint the screen area that is copied, so that it differs from the sentinel.
    HDC screen = ::GetDC(nullptr);
    RECT r = {0, 0, 20, 4};
    HBRUSH brush = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(screen, &r, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(nullptr, screen);
    // The width of 20 at screen x -10 covers screen columns -10 to 9. Only 0 to 9 exist, so the
    // copy starts 10 pixels into the target, at 5 + 10 = 15. A nonzero result means something was
    // copied.
    EXPECT_NE(0, b.GrabScreen(5, 0, 20, 4, -10, 0));
    // Screen columns 0..9 land at 15..24; 5..14 and 25.. stay untouched.
    for (int x = 0; x < 40; ++x) {
        bool copied = x >= 15 && x < 25;
        EXPECT_EQ(copied, b.GetPixel(x, 1) != sentinel) << x;
    }
    // At screen x -20 a width of 10 reaches only column -11, so no screen pixel is covered and the
    // result is 0.
    EXPECT_EQ(0, b.GrabScreen(0, 0, 10, 10, -20, 0)); // nothing of the screen lies in the rectangle
}

TEST(BitmapDC, BitBltFromWithZeroSizeCopiesTheWholeBitmap) {
    CDibBitmap source;
    ASSERT_TRUE(source.CreateBlank(24, 9, 7));
    source.FillSolidRect(0, 0, 9, 7, RGB(40, 50, 60));
    CDibBitmap target;
    ASSERT_TRUE(target.CreateBlank(24, 9, 7));
    target.FillSolidRect(0, 0, 9, 7, RGB(255, 255, 255));
    CBitmapDC from;
    ASSERT_TRUE(from.OpenOn(&source));
    // A zero width and height stand for the whole source, which both opposite corners confirm.
    target.BitBltFrom(&from, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(RGB(40, 50, 60), target.GetPixel(0, 0));
    EXPECT_EQ(RGB(40, 50, 60), target.GetPixel(8, 6));
}

// ---- no GDI object is leaked -------------------------------------------------------------------

namespace {
// Each drawing call runs once outside a batch and once between BeginDraw and EndDraw, so the code
// paths with and without a batch DC are both counted.
void RunEveryOperation() {
    CDibBitmap b;
    b.CreateBlank(24, 32, 32, RGB(255, 0, 255));
    CDibBitmap other(nullptr, IDB_PATTERN, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 2, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    CFont font;
    font.CreatePointFont(90, "ＭＳ ゴシック");
    RECT r = {0, 0, 32, 32};
    POINT pts[3] = {{0, 0}, {10, 2}, {4, 12}};
    INT counts[1] = {3};
    for (int batch = 0; batch < 2; ++batch) {
        if (batch)
            b.BeginDraw();
        b.SetTextColor(RGB(1, 1, 1));
        b.SetBkColor(RGB(2, 2, 2));
        b.SetBkMode(TRANSPARENT);
        b.SetMapMode(MM_TEXT);
        b.TextOut(0, 0, CString("abc"));
        b.TextOutFont(0, 0, CString("表"), RGB(9, 9, 9), 100, CString("ＭＳ ゴシック"));
        b.DrawText(CString("abc"), &r, 0);
        b.DrawTextFont(CString("abc"), &r, 0, RGB(0, 0, 0), 90, CString("ＭＳ ゴシック"));
        b.GlyphTextOut("表示", 0, 0, 32, 32, "ＭＳ ゴシック", 12, 400, RGB(0, 0, 0), RGB(128, 128, 128));
        b.GlyphTextOutBoldCell("A", 0, 0, 32, 32, "ＭＳ ゴシック", 12, RGB(0, 0, 0), kNoColour);
        b.SetPixel(1, 1, RGB(1, 2, 3));
        b.FillSolidRect(&r, RGB(7, 7, 7));
        b.SelectPen(&pen);
        b.SelectBrush(&brush);
        b.SelectFont(&font);
        b.Rectangle(1, 1, 10, 10);
        b.Ellipse(r);
        b.RoundRect(1, 1, 10, 10, 3, 3);
        b.Pie(0, 0, 20, 20, 0, 0, 20, 0);
        b.Chord(0, 0, 20, 20, 0, 0, 20, 0);
        b.Polygon(pts, 3);
        b.Polyline(pts, 3);
        b.PolyPolygon(pts, counts, 1);
        b.MoveTo(0, 0);
        b.LineTo(5, 5);
        b.DrawStateText(0, 0, 20, 10, "x", DSS_NORMAL, FALSE, 1, static_cast<HBRUSH>(nullptr));
        b.DrawStateBitmapObject(0, 0, &other, DSS_NORMAL, nullptr);
        b.DrawBitmapInto(&other, 2, 2);
        b.StretchBitmapInto(&other, 0, 0, 16, 16, 0, 0, 0, 0);
        b.TileBitmapInto(&other, 0, 0, 32, 32);
        b.DrawResourceInto(IDB_PATTERN, 0, 0);
        b.FitFrom(&other, 0, 0, 20, 20);
        RECT bounds;
        b.RotateFrom(&other, 0, 0, 4, 2, 0, 0, 30, &bounds);
        b.ShadeFrom(&other, 0, 0, 0, 0, 0, 0);
        b.GrabScreen(0, 0, 8, 8, 0, 0);
        if (batch)
            b.EndDraw();
    }
    // The region returned belongs to the caller, so it is deleted here to keep the count balanced.
    HRGN region = b.MakeRegion(RGB(7, 7, 7));
    ::DeleteObject(region);
    b.SetTransparentColor(RGB(7, 7, 7));
    CMemoryDC target(nullptr);
    CBitmap targetBitmap;
    targetBitmap.CreateBitmap(32, 32, 1, 32, nullptr);
    // The old bitmap is selected back before target and targetBitmap are destroyed, so neither
    // object is still selected when it is freed.
    HGDIOBJ old = target.SelectObject(targetBitmap.m_hObject);
    b.DrawTo(&target, 0, 0);
    b.StretchTo(&target, 0, 0, 16, 16, 0, 0, 32, 32);
    b.DrawDib(&target, 0, 0, 0, 0, 0, 0);
    target.SelectObject(old);
    // The file goes to the current directory and is read back, which covers both the save path and
    // the load path.
    b.SaveBmp("leak.bmp");
    CDibBitmap loaded;
    loaded.LoadFile("leak.bmp", RGB(7, 7, 7));
    // Releasing during a batch deletes the batch DC (the lock stays held until its Unlock).
    loaded.BeginDraw();
    loaded.Release();
    loaded.Unlock();
}
} // namespace

TEST(BitmapDC, NoOperationLeaksGdiObjects) {
    testing_gdi::WarmUpGdi();
    // A first full run absorbs one-time allocations before the baseline is taken, and ASSERT_GT
    // confirms that the counter returns a real value.
    RunEveryOperation();
    int before = testing_gdi::CountGdiObjects();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 5; ++i)
        RunEveryOperation();
    // Five more full runs must leave the count exactly at the baseline.
    EXPECT_EQ(before, testing_gdi::CountGdiObjects());
}
