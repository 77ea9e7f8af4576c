/*
 * Checks how a face name, a size in tenths of a point and a string of style words become a font.
 * The style words set weight, italic, underline and strike-out. The size becomes a negative pixel
 * height rounded with MulDiv against the screen's vertical dpi, and long face names are cut to fit
 * LOGFONT. The last test counts GDI objects around a CStaticLabel to show that a second
 * description swaps the font without leaving one behind.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "GdiCount.h"
#include "graphics/DibBitmap.h"
#include "graphics/FontDescription.h"

// Each row pins the four fields for one style string; the partial word "Bo" and the empty string
// leave every field at 0.
TEST(FontDescription, StyleWords) {
    struct Case {
        const char* style;
        LONG weight;
        BYTE italic, underline, strikeOut;
    } cases[] = {
        {"Bold Italic", 700, 1, 0, 0},
        {"bold-ITALIC", 700, 1, 0, 0},
        {"bOLD", 0, 0, 0, 0},
        {"取り消し線・下線", 0, 0, 1, 1},
        {"太字 斜体", 700, 1, 0, 0},
        {"Bo", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"UnderLine StrikeOut", 0, 0, 1, 1},
        // ィ is 0x83 0x42: its trail byte is a "B" that must never start a match of "BOLD".
        {"\x83\x42OLD", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The caller owns the returned font, and unique_ptr deletes it at the end of each case.
        std::unique_ptr<CFont> font(CreateFontFromDescription("ＭＳ ゴシック", 90, CString(c.style)));
        ASSERT_TRUE(font);
        LOGFONTA lf;
        ASSERT_TRUE(font->GetLogFont(&lf));
        EXPECT_EQ(c.weight, lf.lfWeight);
        EXPECT_EQ(c.italic, lf.lfItalic);
        EXPECT_EQ(c.underline, lf.lfUnderline);
        EXPECT_EQ(c.strikeOut, lf.lfStrikeOut);
        EXPECT_STREQ("ＭＳ ゴシック", lf.lfFaceName);
    }
}

TEST(FontDescription, SizeInTenthsOfAPointEitherSign) {
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    for (int size : {90, -90}) {
        std::unique_ptr<CFont> font(CreateFontFromDescription("ＭＳ ゴシック", size, CString()));
        ASSERT_TRUE(font);
        LOGFONTA lf;
        font->GetLogFont(&lf);
        // 90 tenths are 9 points, so -(9 × dpi / 72) is -12 at 96 dpi; the sign of the given size
        // makes no difference.
        EXPECT_EQ(-(9 * dpi / 72), lf.lfHeight) << size;
    }
}

namespace {
// Height of a text measured in a memory DC with a font of the given pixel height.
int MeasuredHeight(int fontHeight, const char* face) {
    // Builds its own DC and font through the plain API so the expected height does not depend on
    // the code under test, and frees them all before returning.
    HDC dc = ::CreateCompatibleDC(nullptr);
    LOGFONTA lf = {};
    lf.lfHeight = fontHeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, face);
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, "Ag", -1, &r, DT_CALCRECT | DT_EXTERNALLEADING | DT_EXPANDTABS);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    return r.bottom - r.top;
}
} // namespace

TEST(FontDescription, PointSizesRoundToTheNearestPixel) {
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // 11 points at 96 dpi are 14.67 pixels: 15, not 14.
    for (int size : {110, -110, 105, 75, 90}) {
        SCOPED_TRACE(size);
        std::unique_ptr<CFont> font(CreateFontFromDescription("Arial", size, CString()));
        ASSERT_TRUE(font);
        LOGFONTA lf;
        font->GetLogFont(&lf);
        // MulDiv rounds to the nearest value: 110 at 96 dpi gives 110 × 96 / 720 = 14.67, so the
        // height is -15.
        EXPECT_EQ(-::MulDiv(std::abs(size), dpi, 720), lf.lfHeight);
    }
    // Text with a font: measured as with a font of the rounded height, which is not the cut one.
    const int rounded = -::MulDiv(110, dpi, 720), cut = -(110 * dpi / 720);
    // If the face measured the same at 14 and 15 pixels, the final check could not tell rounding
    // from truncation.
    ASSERT_NE(MeasuredHeight(rounded, "Arial"), MeasuredHeight(cut, "Arial")) << "the face tells them apart";
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 100, 40));
    RECT r = {0, 0, 0, 0};
    ASSERT_TRUE(b.MeasureTextFont(&r, CString("Ag"), 110, CString("Arial")));
    EXPECT_EQ(MeasuredHeight(rounded, "Arial"), r.bottom - r.top);
}

TEST(FontDescription, LongFaceNamesAreCutAtACharacter) {
    std::string single(40, 'F');
    // lfFaceName holds 32 bytes, so 40 single-byte characters are cut to 31 plus the terminator.
    EXPECT_EQ(31u, std::strlen(FontDescriptionToLogFont(single.c_str(), 90, CString()).lfFaceName));
    std::string doubled;
    for (int i = 0; i < 16; ++i)
        doubled += "表"; // 32 bytes
    LOGFONTA lf = FontDescriptionToLogFont(doubled.c_str(), 90, CString());
    // A 31-byte cut would end on the first byte of the sixteenth two-byte character, so the cut
    // falls one byte earlier, after 15 whole characters.
    EXPECT_EQ(30u, std::strlen(lf.lfFaceName));
}

TEST(StaticLabel, SecondDescriptionReplacesTheFont) {
    HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    // Warming up first keeps objects that GDI creates lazily out of the count.
    testing_gdi::WarmUpGdi();
    int before = testing_gdi::CountGdiObjects();
    {
        CStaticLabel label;
        RECT r = {0, 0, 200, 30};
        ASSERT_TRUE(label.Create(parent, "表示", SS_LEFT | WS_VISIBLE, r, 100));
        EXPECT_EQ(1, label.SetFontDescription("ＭＳ ゴシック", 90, CString("Bold")));
        int withOne = testing_gdi::CountGdiObjects();
        // Exactly one new object appears, the label's font.
        EXPECT_EQ(before + 1, withOne);
        EXPECT_EQ(1, label.SetFontDescription("ＭＳ ゴシック", 120, CString("Italic")));
        // The second description adds nothing, so the first font was deleted when it was replaced.
        EXPECT_EQ(withOne, testing_gdi::CountGdiObjects());
        HFONT shown = reinterpret_cast<HFONT>(::SendMessageA(label.GetSafeHwnd(), WM_GETFONT, 0, 0));
        EXPECT_EQ(label.GetFont()->GetHandle(), shown);
    }
    // Destroying the label frees its font, bringing the count back to where it started.
    EXPECT_EQ(before, testing_gdi::CountGdiObjects());
    ::DestroyWindow(parent);
}
