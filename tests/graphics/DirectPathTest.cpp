// The effects and the outline text drawn straight into the pixel memory of our DIB sections
// give the pixels the device-context path gives. A drawing batch open on the target (BeginDraw)
// sends the same call down the device-context path, so each case draws twice and compares.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"
#include "graphics/GlyphText.h"

namespace {

// A bitmap of bpp bits, stored top-down or bottom-up, every byte from a seed (the fourth byte
// of 32 bpp pixels too).
bool Make(CDibBitmap& b, int bpp, int w, int h, bool topDown, unsigned seed) {
    BITMAPINFO* info = nullptr;
    int size = 0;
    if (!BuildInfo(bpp, &info, &size, w, topDown ? -h : h))
        return false;
    bool ok = b.CreateDib(info, nullptr) != 0;
    std::free(info);
    if (!ok)
        return false;
    int bytes = 0;
    BYTE* bits = static_cast<BYTE*>(b.GetBits(&bytes));
    ::GdiFlush();
    for (int i = 0; i < bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        bits[i] = static_cast<BYTE>(seed >> 16);
    }
    return true;
}

std::vector<BYTE> Bytes(CDibBitmap& b) {
    ::GdiFlush();
    int size = 0;
    BYTE* bits = static_cast<BYTE*>(b.GetBits(&size));
    return std::vector<BYTE>(bits, bits + size);
}

// The first differing pixel, for the failure message.
std::string FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " / " + std::to_string(b[i]);
    return a.size() == b.size() ? "none" : "sizes differ";
}

template <class Draw> void ExpectSamePixels(int bpp, bool topDown, int w, int h, Draw draw, const std::string& what) {
    CDibBitmap direct, viaDC;
    ASSERT_TRUE(Make(direct, bpp, w, h, topDown, 7));
    ASSERT_TRUE(Make(viaDC, bpp, w, h, topDown, 7));
    viaDC.BeginDraw();
    draw(viaDC);
    viaDC.EndDraw();
    draw(direct);
    std::vector<BYTE> a = Bytes(direct), b = Bytes(viaDC);
    EXPECT_TRUE(a == b) << what << ", " << bpp << " bpp, " << (topDown ? "top-down" : "bottom-up")
                        << ", first difference " << FirstDifference(a, b);
}

struct Placement {
    int x, y, w, h, srcX, srcY;
};

} // namespace

TEST(DirectPath, RotationGivesTheDeviceContextPixels) {
    // Inside, partly off every edge of the target, a part of the source, an empty source.
    const Placement placements[] = {{4, 3, 24, 17, 0, 0},  {-9, -5, 24, 17, 0, 0}, {30, 20, 24, 17, 0, 0},
                                    {2, 2, 10, 7, 9, 6},   {0, 0, 40, 40, 0, 0},   {5, 5, 24, 17, 30, 0},
                                    {1, 1, 24, 17, 20, 12}};
    const int angles[] = {0, 30, 45, 90, 137, 180, 270, -30, 359};
    for (int bpp : {24, 32})
        for (bool topDown : {false, true}) {
            CDibBitmap source;
            ASSERT_TRUE(Make(source, bpp, 24, 17, !topDown, 99));
            for (const Placement& p : placements)
                for (int degrees : angles) {
                    RECT directBounds = {}, dcBounds = {};
                    int calls = 0; // the DC path draws first
                    ExpectSamePixels(
                        bpp, topDown, 48, 40,
                        [&](CDibBitmap& target) {
                            target.RotateFrom(&source, p.x, p.y, p.w, p.h, p.srcX, p.srcY, degrees,
                                              calls++ ? &directBounds : &dcBounds);
                        },
                        "rotation by " + std::to_string(degrees) + " at " + std::to_string(p.x) + "," +
                            std::to_string(p.y) + " from " + std::to_string(p.srcX) + "," + std::to_string(p.srcY));
                    EXPECT_TRUE(std::memcmp(&directBounds, &dcBounds, sizeof(RECT)) == 0);
                }
        }
}

TEST(DirectPath, ShadingGivesTheDeviceContextPixels) {
    const Placement placements[] = {{3, 2, 0, 0, 0, 0},   {-6, -4, 0, 0, 0, 0}, {30, 25, 0, 0, 0, 0},
                                    {4, 4, 10, 9, 5, 3},  {0, 0, 40, 40, 0, 0}, {2, 2, 12, 12, -5, -3},
                                    {1, 1, 20, 20, 30, 0}};
    for (int bpp : {24, 32})
        for (bool topDown : {false, true}) {
            CDibBitmap map;
            ASSERT_TRUE(Make(map, bpp, 24, 17, topDown, 5));
            // Some fully white map pixels, which leave the target alone.
            for (int x = 0; x < 24; x += 3)
                map.SetPixel(x, x % 17, RGB(255, 255, 255));
            for (const Placement& p : placements)
                ExpectSamePixels(
                    bpp, topDown, 40, 30,
                    [&](CDibBitmap& target) { target.ShadeFrom(&map, p.x, p.y, p.w, p.h, p.srcX, p.srcY); },
                    "shading at " + std::to_string(p.x) + "," + std::to_string(p.y) + " from " +
                        std::to_string(p.srcX) + "," + std::to_string(p.srcY));
        }
}

TEST(DirectPath, OutlineTextGivesTheDeviceContextPixels) {
    struct Case {
        const char* text;
        int x, y, w, h;
        int variant; // 0 baseline, 1 bold, 2 bold cell
        COLORREF shadow;
    };
    const Case cases[] = {
        {"表示テスト", 0, 0, 120, 30, 0, kNoColour},          {"表示テスト", 0, 0, 120, 30, 0, RGB(0, 0, 0)},
        {"接続 Mixed 12", 0, 0, 120, 30, 1, RGB(40, 40, 40)}, {"一覧", 0, 0, 120, 30, 2, kNoColour},
        {"画面の監視", -30, -8, 100, 30, 0, RGB(0, 0, 0)},    {"画面の監視", 60, 10, 100, 30, 1, RGB(0, 0, 0)},
    };
    for (int bpp : {24, 32})
        for (bool topDown : {false, true})
            for (const Case& c : cases) {
                ForgetStoredGlyphs(); // the first drawing fetches from the font engine, the second from the store
                ExpectSamePixels(
                    bpp, topDown, 120, 30,
                    [&](CDibBitmap& target) {
                        if (c.variant == 0)
                            target.GlyphTextOut(c.text, c.x, c.y, c.w, c.h, "ＭＳ ゴシック", 20, 400, RGB(250, 240, 10),
                                                c.shadow);
                        else if (c.variant == 1)
                            target.GlyphTextOutBold(c.text, c.x, c.y, c.w, c.h, "ＭＳ ゴシック", 20, RGB(250, 240, 10),
                                                    c.shadow);
                        else
                            target.GlyphTextOutBoldCell(c.text, c.x, c.y, c.w, c.h, "ＭＳ ゴシック", 20,
                                                        RGB(250, 240, 10), c.shadow);
                    },
                    std::string("text variant ") + std::to_string(c.variant) + " at " + std::to_string(c.x));
            }
}
