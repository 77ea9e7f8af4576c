// The bound on modal windows that tests wait for: a modal window nobody answers is ended and
// the test fails within seconds instead of hanging until the ctest time-out.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <windows.h>

#include "ModalWatch.h"

TEST(ModalWatch, AModalWindowNobodyAnswersIsEndedAndFailsTheTest) {
    DWORD start = GetTickCount();
    int result = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            CModalWatch watch([] { return false; }, 500);
            result = MessageBoxW(nullptr, L"待っています", L"modal", MB_OKCANCEL);
        },
        "never appeared");
    EXPECT_NE(0, result);
    EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST(ModalWatch, AnAnsweredWindowPassesUntouched) {
    static bool answered = false;
    answered = false;
    CModalWatch watch([] { return answered; }, 300);
    answered = true;
    MSG msg;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 600)
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    EXPECT_FALSE(watch.TimedOut());
}
