/*
 * Tests the DIB bitmap class and its free conversion helpers. The areas covered are loading from
 * files and resources, the m_origin string that records how a bitmap was obtained and so what
 * Release deletes, header building, row-order pixel addressing, BMP images of packed DIBs, and
 * round trips through saved files. Each test writes its files into the working directory, and the
 * pattern file must be copied there. Malformed inputs come from the crafted builder or from
 * hand-edited bytes, and every one must be refused without leaving a half-built object.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CraftedBmp.h"
#include "GdiCount.h"
#include "GraphicsTestIds.h"
#include "graphics/DibBitmap.h"
#include "graphics/DibConvert.h"

namespace {

// An empty result means the file could not be opened; the callers assert on that.
std::vector<BYTE> ReadAll(const char* path) {
    std::vector<BYTE> data;
    HANDLE f = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return data;
    data.resize(::GetFileSize(f, nullptr));
    DWORD got = 0;
    ::ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
    ::CloseHandle(f);
    return data;
}

// CREATE_ALWAYS replaces any earlier file of the same name. A failed ASSERT here returns from this
// helper only, not from the calling test.
void WriteAll(const char* path, const std::vector<BYTE>& data) {
    HANDLE f = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD put = 0;
    ::WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    ::CloseHandle(f);
}

// A bitmap file of a 124-byte header with a full 256-entry table (1148 bytes before the pixels).
std::vector<BYTE> LongHeaderFile(BITMAPV5HEADER* headerOut = nullptr) {
    BITMAPV5HEADER h = {};
    // This is 124, so the packed DIB holds 124 + 1024 = 1148 bytes before the pixels.
    h.bV5Size = sizeof h;
    h.bV5Width = 4;
    h.bV5Height = 2;
    h.bV5Planes = 1;
    h.bV5BitCount = 8;
    h.bV5Compression = BI_RGB;
    h.bV5ClrUsed = 256;
    h.bV5CSType = 0x73524742; // sRGB
    std::vector<BYTE> table(1024);
    // Entry i has blue 255 - i, green i / 2 and red i, so entry 255 is red 255, green 127, blue 0.
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = static_cast<BYTE>(255 - i); // blue
        table[4 * i + 1] = static_cast<BYTE>(i / 2);
        table[4 * i + 2] = static_cast<BYTE>(i); // red
    }
    // Each row has 4 one-byte indices with no padding. Rows are stored bottom-up, so the top row
    // is 255, 254, 1, 0, and its first pixel is entry 255.
    std::vector<BYTE> pixels = {0, 1, 254, 255, 255, 254, 1, 0};
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    // The offset is 14 + 124 + 1024 = 1162, and the file size is 1170.
    fh.bfOffBits = sizeof fh + sizeof h + 1024;
    fh.bfSize = fh.bfOffBits + 8;
    std::vector<BYTE> file(reinterpret_cast<BYTE*>(&fh), reinterpret_cast<BYTE*>(&fh) + sizeof fh);
    file.insert(file.end(), reinterpret_cast<BYTE*>(&h), reinterpret_cast<BYTE*>(&h) + sizeof h);
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    if (headerOut)
        *headerOut = h;
    return file;
}

bool IsBitmap(HGDIOBJ h) {
    // A deleted handle no longer reports OBJ_BITMAP, which is how the tests see that Release
    // deleted it.
    return ::GetObjectType(h) == OBJ_BITMAP;
}

} // namespace

// ---- obtaining and releasing -------------------------------------------------------------------

TEST(DibBitmap, LoadFileRefusesAReversedSignature) {
    std::vector<BYTE> file = ReadAll("pattern4x2.bmp");
    ASSERT_FALSE(file.empty()) << "the pattern file is copied beside the test";
    file[0] = 'M';
    file[1] = 'B';
    WriteAll("reversed.bmp", file);
    CDibBitmap bitmap;
    EXPECT_EQ(0, bitmap.LoadFile("reversed.bmp"));
    EXPECT_FALSE(bitmap.IsValid());
    // A failed load must leave no record of where the bitmap came from.
    EXPECT_TRUE(bitmap.m_origin.IsEmpty());
    EXPECT_EQ(0, bitmap.LoadFile("no such file.bmp"));
}

TEST(DibBitmap, LoadFileRefusesMalformedFiles) {
    using crafted::BmpFields;
    // Starts from the default fields and applies one change, so each case breaks just one thing.
    auto with = [](void (*change)(BmpFields&)) {
        BmpFields f;
        change(f);
        return crafted::MakeBmp(f);
    };
    std::vector<BYTE> cut = crafted::MakeBmp({});
    // The 14-byte file header plus 20 of the 40 info-header bytes.
    cut.resize(34);
    struct Case {
        const char* name;
        std::vector<BYTE> file;
    } cases[] = {
        {"8-bit 100x100 with 10 bytes of pixels", with([](BmpFields& f) {
             // 100 rows of 100 bytes need 10000 pixel bytes, but only 10 are written.
             f.width = f.height = 100;
             f.pixels = 10;
         })},
        {"pixel offset 100000", with([](BmpFields& f) { f.offset = 100000; })},
        {"34 bytes, cut inside the info header", cut},
        {"colour count 0x7FFFFFFF", with([](BmpFields& f) {
             // The header claims about 2^31 table entries while 256 are written.
             f.colours = 0x7FFFFFFF;
             f.tableEntries = 256;
         })},
        {"24-bit 64x64 with one row of pixels", with([](BmpFields& f) {
             f.bits = 24;
             f.width = f.height = 64;
             // A 64 x 64 24-bit image has a stride of 192, so it needs 64 rows of 192 bytes; only
             // one row is present.
             f.pixels = 192;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll("crafted.bmp", c.file);
        CDibBitmap bitmap;
        EXPECT_EQ(0, bitmap.LoadFile("crafted.bmp"));
        EXPECT_FALSE(bitmap.IsValid());
        EXPECT_EQ(nullptr, bitmap.m_info);
    }
    // The same builder's good files load, top-down ones too.
    WriteAll("crafted.bmp", with([](BmpFields& f) {
                 f.bits = 24;
                 f.height = -3;
             }));
    CDibBitmap good;
    EXPECT_EQ(1, good.LoadFile("crafted.bmp"));
    EXPECT_EQ(3, good.GetHeight());
}

TEST(DibBitmap, OriginDecidesWhatReleaseDeletes) {
    testing_gdi::WarmUpGdi();
    // A full path, because the file origin string begins with the path exactly as given.
    char path[MAX_PATH];
    ::GetFullPathNameA("pattern4x2.bmp", MAX_PATH, path, nullptr);

    { // created: the object deletes its bitmap and frees its header
        CDibBitmap b;
        ASSERT_TRUE(b.CreateBlank(24, 4, 4));
        // Tags are joined by '|'. ALLOC_INFO marks a header the object allocated and frees on
        // Release.
        EXPECT_EQ(CString("CREATE_BITMAP|ALLOC_INFO"), b.m_origin);
        HGDIOBJ h = b.m_hObject;
        b.Release();
        EXPECT_FALSE(IsBitmap(h));
        EXPECT_EQ(nullptr, b.m_info);
    }
    { // file: the origin begins with the path; bitmap deleted
        CDibBitmap b;
        ASSERT_TRUE(b.LoadFile(path));
        EXPECT_EQ(CString(path) + "|ALLOC_INFO|LOAD_FILE", b.m_origin);
        EXPECT_EQ(4, b.GetWidth());
        EXPECT_EQ(2, b.GetHeight());
        EXPECT_EQ(RGB(255, 0, 0), b.GetPixel(0, 0));
        HGDIOBJ h = b.m_hObject;
        b.Release();
        EXPECT_FALSE(IsBitmap(h));
    }
    { // attached bitmap handle: still the caller's after the object is gone
        HDC screen = ::GetDC(nullptr);
        // The handle is the test's own; it must survive the object, so the test deletes it itself.
        HBITMAP handle = ::CreateCompatibleBitmap(screen, 5, 3);
        ::ReleaseDC(nullptr, screen);
        {
            CDibBitmap b;
            ASSERT_TRUE(b.Attach(handle));
            EXPECT_EQ(CString("ATTACH_BITMAP|ALLOC_INFO"), b.m_origin);
            EXPECT_EQ(5, b.GetWidth());
        }
        EXPECT_TRUE(IsBitmap(handle));
        ::DeleteObject(handle);
    }
    { // attached packed DIB: becomes a bitmap of the object's own
        CDibBitmap source;
        ASSERT_TRUE(source.CreateBlank(24, 3, 2));
        source.SetPixel(2, 1, RGB(10, 20, 30));
        // The packed block stays the test's to free. Attaching it gives a new bitmap with a
        // CREATE_BITMAP origin, which Release deletes.
        HGLOBAL packed = BitmapToPackedDib(source.m_hObject, nullptr);
        ASSERT_NE(nullptr, packed);
        CDibBitmap b;
        ASSERT_TRUE(b.Attach(packed));
        EXPECT_EQ(CString("CREATE_BITMAP|ALLOC_INFO"), b.m_origin);
        EXPECT_EQ(RGB(10, 20, 30), b.GetPixel(2, 1));
        HGDIOBJ h = b.m_hObject;
        b.Release();
        EXPECT_FALSE(IsBitmap(h));
        ::GlobalFree(packed);
    }
    { // detach: the handle leaves the object undeleted
        CDibBitmap b;
        ASSERT_TRUE(b.CreateBlank(8, 2, 2));
        // Detaching clears the origin, so nothing is deleted on destruction.
        HBITMAP h = b.Detach();
        EXPECT_TRUE(b.m_origin.IsEmpty());
        EXPECT_TRUE(IsBitmap(h));
        ::DeleteObject(h);
    }
}

TEST(DibBitmap, ResourceHeaderIsUsedInPlace) {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(IDB_PATTERN), reinterpret_cast<LPCSTR>(RT_BITMAP));
    ASSERT_NE(nullptr, found);
    // The resource's own header address, compared with m_info below.
    const void* inResource = ::LockResource(::LoadResource(module, found));
    {
        CDibBitmap b(nullptr, IDB_PATTERN, kNoColour);
        ASSERT_TRUE(b.IsValid());
        // With no ALLOC_INFO tag, the header is the resource's; Release neither frees nor copies
        // it.
        EXPECT_EQ(CString("RESOURCE_BITMAP"), b.m_origin);
        EXPECT_EQ(inResource, b.m_info);
        EXPECT_EQ(RGB(0, 0, 255), b.GetPixel(2, 0));
        b.Release(); // must not free the resource
    }
    // The resource header must still be readable after Release.
    EXPECT_EQ(40u, static_cast<const BITMAPINFOHEADER*>(inResource)->biSize);
}

// ---- header builder and addresses ---------------------------------------------------------------

TEST(DibBitmap, BuildInfoDepths) {
    struct Case {
        int bits, size;
        DWORD used;
    } cases[] = {{1, 48, 2}, {4, 104, 16}, {8, 1064, 256}, {16, 104, 65536}, {24, 40, 0}, {32, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BITMAPINFO* info = nullptr;
        int size = 0;
        ASSERT_TRUE(BuildInfo(c.bits, &info, &size, 7, 5));
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(c.used, info->bmiHeader.biClrUsed);
        EXPECT_EQ(c.bits, info->bmiHeader.biBitCount);
        std::free(info);
    }
    // The pointer starts non-null, so the check below shows that BuildInfo clears it when it
    // refuses depth 2.
    BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(1);
    int size = 0;
    EXPECT_EQ(0, BuildInfo(2, &info, &size, 4, 4));
    EXPECT_EQ(nullptr, info);

    // Depth 0 asks for the screen's depth.
    ASSERT_TRUE(BuildInfo(0, &info, &size, 4, 4));
    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(::GetDeviceCaps(screen, BITSPIXEL), info->bmiHeader.biBitCount);
    ::ReleaseDC(nullptr, screen);
    std::free(info);

    // The 8-bit default table holds red in its first byte: entry 1 is stored as 0x80, 0, 0.
    ASSERT_TRUE(BuildInfo(8, &info, &size, 4, 4));
    EXPECT_EQ(0x80, info->bmiColors[1].rgbBlue);
    EXPECT_EQ(0xFF, info->bmiColors[249].rgbBlue);
    EXPECT_EQ(0, info->bmiColors[249].rgbRed);
    std::free(info);
}

TEST(DibBitmap, PixelAddressCountsRowsFromTheTop) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 5, 3));
    int stride = DibStride(24, 5);
    // Row 0 is the last row in memory: 24 x 5 bits rounds to a stride of 16 bytes, so row 0 starts
    // 32 bytes in.
    EXPECT_EQ(static_cast<BYTE*>(b.GetBits()) + stride * 2, b.GetPixelAddress(0, 0));
    EXPECT_EQ(stride * 3, b.GetImageSize());
    b.SetPixel(1, 0, RGB(0x11, 0x22, 0x33));
    ::GdiFlush();
    const BYTE* p = b.GetPixelAddress(1, 0);
    EXPECT_EQ(0x33, p[0]);
    EXPECT_EQ(0x22, p[1]);
    EXPECT_EQ(0x11, p[2]);

    // Outside the bitmap there is no address.
    const POINT outside[] = {{100, 100}, {-1, 0}, {0, -1}, {5, 0}, {0, 3}, {5, 3}, {-100000, 2}};
    for (const POINT& pt : outside)
        EXPECT_EQ(nullptr, b.GetPixelAddress(pt.x, pt.y)) << pt.x << "," << pt.y;
    // Bottom row y = 2 is first in memory, and pixel 4 is 4 * 3 = 12 bytes in.
    EXPECT_EQ(static_cast<BYTE*>(b.GetBits()) + 4 * 3, b.GetPixelAddress(4, 2));

    // A bitmap stored top-down keeps its top row first.
    BITMAPINFO* info = nullptr;
    int size = 0;
    ASSERT_TRUE(BuildInfo(24, &info, &size, 5, -3));
    CDibBitmap topDown;
    ASSERT_TRUE(topDown.CreateDib(info, nullptr));
    std::free(info);
    EXPECT_EQ(static_cast<BYTE*>(topDown.GetBits()), topDown.GetPixelAddress(0, 0));
    topDown.SetPixel(1, 2, RGB(0x11, 0x22, 0x33));
    ::GdiFlush();
    EXPECT_EQ(0x33, topDown.GetPixelAddress(1, 2)[0]);
    // Top-down: row 2 starts at 2 * 16, and pixel 1 is 3 bytes further on.
    EXPECT_EQ(static_cast<BYTE*>(topDown.GetBits()) + stride * 2 + 3, topDown.GetPixelAddress(1, 2));
}

// ---- conversions and files ---------------------------------------------------------------------

TEST(DibBitmap, BmpImageOfAnEightBitPackedDib) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(8, 6, 4));
    HGLOBAL packed = BitmapToPackedDib(b.m_hObject, nullptr);
    ASSERT_NE(nullptr, packed);
    int length = 0;
    BYTE* image = ToBmpImage(packed, &length);
    ASSERT_NE(nullptr, image);
    const BITMAPFILEHEADER* fh = reinterpret_cast<const BITMAPFILEHEADER*>(image);
    EXPECT_EQ(0x4D42, fh->bfType);
    // 14 + 40 + 1024, the full 256-entry table of a blank 8-bit bitmap.
    EXPECT_EQ(1078u, fh->bfOffBits);
    EXPECT_EQ(static_cast<DWORD>(length), fh->bfSize);
    // The image is the packed block with a 14-byte file header in front.
    EXPECT_EQ(static_cast<int>(::GlobalSize(packed)) + 14, length);
    std::free(image);
    ::GlobalFree(packed);
}

TEST(DibBitmap, BmpImageOffsetFollowsTheTableThatIsWritten) {
    // A packed 8-bit DIB with 4 colours: the pixels follow at 14 + 40 + 16 = 70.
    const int w = 6, h = 4, stride = DibStride(8, w);
    const RGBQUAD table[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    // The stride for 6 bytes rounds to 8, so the block is 40 + 16 + 32 = 88 bytes, and the image
    // should be 70 + 32 = 102 bytes.
    HGLOBAL packed = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 40 + sizeof table + stride * h);
    ASSERT_NE(nullptr, packed);
    BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(packed);
    header->biSize = 40;
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biClrUsed = 4;
    std::memcpy(header + 1, table, sizeof table);
    BYTE* pixels = reinterpret_cast<BYTE*>(header + 1) + sizeof table;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            pixels[row * stride + x] = static_cast<BYTE>((x + row) % 4); // stored bottom-up
    int length = 0;
    BYTE* image = ToBmpImage(packed, &length);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(70u, reinterpret_cast<const BITMAPFILEHEADER*>(image)->bfOffBits);
    EXPECT_EQ(70 + stride * h, length);
    std::free(image);

    ASSERT_TRUE(SaveBmp("fourcolours.bmp", packed));
    CDibBitmap loaded;
    ASSERT_TRUE(loaded.LoadFile("fourcolours.bmp"));
    // The table entries are in blue, green, red order, so entry 1 is red and entry 3 is blue.
    const COLORREF colours[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(colours[(x + h - 1 - y) % 4], loaded.GetPixel(x, y)) << x << "," << y;

    // Bit fields after a 40-byte header count too; a table that would lie past the block is refused.
    header->biBitCount = 16;
    header->biCompression = BI_BITFIELDS;
    header->biClrUsed = 0;
    image = ToBmpImage(packed, &length);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(14u + 40 + 12, reinterpret_cast<const BITMAPFILEHEADER*>(image)->bfOffBits);
    std::free(image);
    // A 65536-entry table would need 262144 bytes, far past the 88-byte block. That length must
    // also be reset to 0.
    header->biClrUsed = 65536;
    EXPECT_EQ(nullptr, ToBmpImage(packed, &length));
    EXPECT_EQ(0, length);
    ::GlobalFree(packed);
}

TEST(DibBitmap, SavedFileLoadsBackWithTheSamePixels) {
    // Pixels are compared with the source's own GetPixel rather than the painted colours, since 8
    // bits may store a colour that differs from the one asked for.
    for (int bits : {24, 8, 32}) {
        SCOPED_TRACE(bits);
        CDibBitmap b;
        ASSERT_TRUE(b.CreateBlank(bits, 5, 3));
        b.FillSolidRect(0, 0, 5, 3, RGB(255, 255, 255));
        b.SetPixel(0, 0, RGB(255, 0, 0));
        b.SetPixel(4, 2, RGB(0, 0, 0));
        b.SetPixel(2, 1, RGB(0, 255, 0));
        ASSERT_TRUE(b.SaveBmp("saved.bmp"));
        CDibBitmap loaded;
        ASSERT_TRUE(loaded.LoadFile("saved.bmp"));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(b.GetPixel(x, y), loaded.GetPixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(0, SaveBmp("saved.bmp", nullptr));
}

TEST(DibBitmap, LongHeadersAreKeptWhole) {
    // A 124-byte header with 256 colours does not fit the usual 1064/1068-byte blocks: the object
    // keeps all of it, and the palette's last entry comes from the table, not from past the block.
    BITMAPV5HEADER header;
    std::vector<BYTE> file = LongHeaderFile(&header);
    WriteAll("longheader.bmp", file);
    CDibBitmap fromFile;
    // The 124-byte header plus 1024 table bytes must be kept whole for entry 255 to be read from
    // the table.
    ASSERT_TRUE(fromFile.LoadFile("longheader.bmp"));
    PALETTEENTRY last = {};
    ASSERT_EQ(1u, fromFile.m_palette.GetPaletteEntries(255, 1, &last));
    EXPECT_EQ(255, last.peRed);
    EXPECT_EQ(127, last.peGreen);
    EXPECT_EQ(0, last.peBlue);

    CDibBitmap created;
    // The packed DIB starts after the 14-byte file header.
    ASSERT_TRUE(created.CreateFromPackedDib(reinterpret_cast<const BITMAPINFO*>(file.data() + 14)));
    ASSERT_EQ(1u, created.m_palette.GetPaletteEntries(255, 1, &last));
    EXPECT_EQ(255, last.peRed);
    // The top-left pixel is index 255 (see LongHeaderFile), so it shows entry 255's colour.
    EXPECT_EQ(RGB(255, 127, 0), created.GetPixel(0, 0));

    // Size fields that no header of the family has are refused.
    std::vector<BYTE> bad = file;
    DWORD huge = 5000;
    // Overwrites the header's size field, its first DWORD, with a value no header has.
    std::memcpy(bad.data() + 14, &huge, 4);
    WriteAll("badheader.bmp", bad);
    CDibBitmap refused;
    EXPECT_EQ(0, refused.LoadFile("badheader.bmp"));
    EXPECT_EQ(0, refused.CreateDib(reinterpret_cast<const BITMAPINFO*>(bad.data() + 14), nullptr));
    EXPECT_FALSE(refused.IsValid());
}

TEST(DibBitmap, ShortPackedDibIsRefused) {
    CDibBitmap b;
    ASSERT_TRUE(b.CreateBlank(24, 16, 16));
    HGLOBAL packed = BitmapToPackedDib(b.m_hObject, nullptr);
    ASSERT_NE(nullptr, packed);
    // A 16 x 16 24-bit image needs 16 rows of 48 bytes, which cannot fit in 100 bytes, so the
    // copied header claims more pixels than the block holds.
    HGLOBAL shortBlock = ::GlobalAlloc(GMEM_FIXED, 100);
    std::memcpy(shortBlock, packed, 100);
    EXPECT_EQ(nullptr, PackedDibToBitmap(shortBlock));
    CDibBitmap attached;
    EXPECT_EQ(0, attached.Attach(shortBlock));
    ::GlobalFree(shortBlock);
    ::GlobalFree(packed);
}
