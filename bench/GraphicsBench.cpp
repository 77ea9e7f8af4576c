// B5 masks, B6 effects and B7 outline text, each against its reference in one run.
#include <windows.h>

#include <gdiplus.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bench.h"
#include "framework/TextCodec.h"
#include "graphics/DibBitmap.h"

namespace {

// Pixels that look like a desktop picture: flat areas with edges, every byte in use.
void FillPattern(CDibBitmap& bitmap) {
    int size = 0;
    BYTE* bits = static_cast<BYTE*>(bitmap.GetBits(&size));
    // A null pointer means the bitmap has no pixel memory, so nothing is filled. GdiFlush runs
    // before the direct writes so that no batched GDI drawing lands on the bytes after them.
    if (!bits)
        return;
    ::GdiFlush();
    unsigned seed = 12345;
    for (int i = 0; i < size; ++i) {
        // The seed advances once every 64 bytes, so each run of 64 bytes holds a single value. For
        // example, bytes 0 to 63 all get the seed's bits 16 and up, truncated to a byte; byte 64
        // takes the next seed plus 1.
        if ((i & 63) == 0)
            seed = seed * 1103515245u + 12345u;
        bits[i] = static_cast<BYTE>((seed >> 16) + (i >> 6));
    }
}

// Label such as "4096x4096 32 bpp".
std::string Side(int w, int h, int bpp) {
    return std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bpp) + " bpp";
}

// For each depth, a 4096-pixel square bitmap times SetTransparentColor against a memcpy of the
// same number of bytes. The goal is at most three times the copy. A depth whose bitmap cannot be
// made gets a note and is skipped.
void MaskFigures() {
    const int side = 4096;
    for (int bpp : {32, 24, 16, 8, 4}) {
        CDibBitmap bitmap;
        if (!bitmap.CreateBlank(bpp, side, side)) {
            bench::Note("B5: no " + std::to_string(bpp) + " bpp bitmap");
            continue;
        }
        FillPattern(bitmap);
        int size = 0;
        BYTE* bits = static_cast<BYTE*>(bitmap.GetBits(&size));
        // The copy target is sized and allocated before timing, so only the copy itself is
        // measured.
        std::vector<BYTE> copy(static_cast<size_t>(size));
        bench::Result r = bench::Compare([&] { bitmap.SetTransparentColor(RGB(255, 0, 255)); },
                                         [&] { std::memcpy(copy.data(), bits, copy.size()); });
        bench::Report("B5", "mask " + std::to_string(bpp) + " bpp / memcpy", Side(side, side, bpp), r, "<= 3");
        bench::Note(bench::Ms(r));
    }
}

// GDI+ over the pixel memory of one of our bitmaps (32 bpp as RGB, 24 bpp as 24bppRGB).
Gdiplus::Bitmap* Wrap(CDibBitmap& bitmap) {
    BITMAPINFO* info = bitmap.GetInfo();
    int bpp = info->bmiHeader.biBitCount;
    int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // DIB rows are padded to a multiple of 4 bytes. For example, w 255 at 24 bpp gives 6120 bits,
    // and (6120 + 31) / 32 * 4 = 768 bytes instead of 765.
    int stride = ((w * bpp + 31) / 32) * 4;
    BYTE* bits = static_cast<BYTE*>(bitmap.GetBits());
    bool topDown = info->bmiHeader.biHeight < 0;
    // GDI+ takes the first row as the top: a bottom-up DIB is given from its last row upwards.
    BYTE* first = topDown ? bits : bits + static_cast<size_t>(stride) * (h - 1);
    // The GDI+ bitmap draws straight into this bitmap's memory, so both sides of a figure write
    // the same pixels. The caller deletes the returned object.
    return new Gdiplus::Bitmap(w, h, topDown ? stride : -stride, bpp == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB,
                               first);
}

// Two 256-pixel squares are drawn into a 512-pixel target at 24 and at 32 bpp. Each effect is
// timed against a GDI+ drawing into the same memory, with a goal of no slower than GDI+.
void EffectFigures() {
    const int side = 256;
    for (int bpp : {24, 32}) {
        CDibBitmap source, shadeMap, target;
        if (!source.CreateBlank(bpp, side, side) || !shadeMap.CreateBlank(bpp, side, side) ||
            !target.CreateBlank(bpp, side * 2, side * 2)) {
            bench::Note("B6: no " + std::to_string(bpp) + " bpp bitmaps");
            continue;
        }
        FillPattern(source);
        FillPattern(shadeMap);
        FillPattern(target);
        // Wrapping happens once, outside the timed calls.
        Gdiplus::Bitmap* gSource = Wrap(source);
        Gdiplus::Bitmap* gTarget = Wrap(target);
        {
            Gdiplus::Graphics graphics(gTarget);
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
            graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
            bench::Result rotate =
                bench::Compare([&] { target.RotateFrom(&source, 0, 0, side, side, 0, 0, 30, nullptr); },
                               [&] {
                                   // GDI+ applies the last transform call first. So with side 256,
                                   // each source point is moved by -128, rotated 30 degrees, then
                                   // moved by +179.2, which centres the image at (179.2, 179.2).
                                   graphics.ResetTransform();
                                   graphics.TranslateTransform(side * 0.7f, side * 0.7f);
                                   graphics.RotateTransform(30);
                                   graphics.TranslateTransform(-side * 0.5f, -side * 0.5f);
                                   graphics.DrawImage(gSource, 0, 0, side, side);
                                   // A synchronous flush makes GDI+ finish drawing inside the
                                   // timed call.
                                   graphics.Flush(Gdiplus::FlushIntentionSync);
                               });
            bench::Report("B6", "RotateFrom 30 deg / GDI+ bilinear rotation", Side(side, side, bpp), rotate, "<= 1");
            bench::Note(bench::Ms(rotate));

            // The matrix halves red, green, blue and alpha and adds no offset, so the source is
            // drawn at half strength over the target.
            Gdiplus::ColorMatrix matrix = {
                {{0.5f, 0, 0, 0, 0}, {0, 0.5f, 0, 0, 0}, {0, 0, 0.5f, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
            Gdiplus::ImageAttributes attributes;
            attributes.SetColorMatrix(&matrix);
            // ShadeFrom reads the shade map while the reference draws the source, both into the
            // target's top-left 256-pixel square.
            bench::Result shade = bench::Compare([&] { target.ShadeFrom(&shadeMap, 0, 0, side, side, 0, 0); },
                                                 [&] {
                                                     graphics.ResetTransform();
                                                     graphics.DrawImage(gSource, Gdiplus::Rect(0, 0, side, side), 0, 0,
                                                                        side, side, Gdiplus::UnitPixel, &attributes);
                                                     graphics.Flush(Gdiplus::FlushIntentionSync);
                                                 });
            bench::Report("B6", "ShadeFrom / GDI+ colour-matrix blend", Side(side, side, bpp), shade, "<= 1");
            bench::Note(bench::Ms(shade));
        }
        delete gSource;
        delete gTarget;
    }
}

// The same face name goes to GlyphTextOut and, widened, to CreateFontW, so both sides use one
// face.
const char kFace[] = "ＭＳ ゴシック";
// Twenty double-byte characters.
const char kText[] = "遠隔操作の画面を監視します接続一覧表示中";

// The target and a 600 by 60 DIB section are drawn to with the same text, 20 times per timed call,
// each with and without a shadow. The goal is at most twice the time of TextOutA.
void GlyphFigures() {
    const int charHeight = 24;
    CDibBitmap target;
    if (!target.CreateBlank(32, 600, 60)) {
        bench::Note("B7: no target bitmap");
        return;
    }
    FillPattern(target);
    // The screen DC serves only as a template for the memory DC, so it is released at once.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 600;
    // A positive height makes the reference DIB section bottom-up.
    info.bmiHeader.biHeight = 60;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HBITMAP reference = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, reference);
    // The cell is 24 pixels high and 12 wide, with the Shift-JIS character set and antialiased
    // quality.
    HFONT font = ::CreateFontW(charHeight, charHeight / 2, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, Widen(kFace).c_str());
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    // TextOutA takes its length in bytes, and strlen counts bytes.
    int length = static_cast<int>(std::strlen(kText));
    const int reps = 20;
    for (bool shadow : {false, true}) {
        bench::Result r = bench::Compare(
            [&] {
                for (int i = 0; i < reps; ++i)
                    target.GlyphTextOut(kText, 0, 0, 600, 60, kFace, charHeight, FW_NORMAL, RGB(255, 255, 255),
                                        shadow ? RGB(0, 0, 0) : kNoColour);
            },
            [&] {
                for (int i = 0; i < reps; ++i) {
                    // The black shadow goes down first, one pixel right and down, so the white
                    // text drawn after it covers it.
                    if (shadow) {
                        ::SetTextColor(dc, RGB(0, 0, 0));
                        ::TextOutA(dc, 11, 11, kText, length);
                    }
                    ::SetTextColor(dc, RGB(255, 255, 255));
                    ::TextOutA(dc, 10, 10, kText, length);
                }
                ::GdiFlush();
            });
        bench::Report("B7", std::string("GlyphTextOut ") + (shadow ? "with" : "without") + " shadow / TextOutA",
                      "20 chars, " + std::to_string(charHeight) + " px", r, "<= 2");
        bench::Note(bench::Ms(r));
    }
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::SelectObject(dc, old);
    ::DeleteObject(reference);
    ::DeleteDC(dc);
}

} // namespace

int main(int argc, char** argv) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        std::printf("graphics bench: GDI+ did not start\n");
        return 1;
    }
    // An empty argument runs all three figures. "B5", "B6" or "B7" runs one of them; any other
    // value runs none and still returns 0.
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "B5")
        MaskFigures();
    if (only.empty() || only == "B6")
        EffectFigures();
    if (only.empty() || only == "B7")
        GlyphFigures();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
