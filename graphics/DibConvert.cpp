/*
 * Builds bitmap headers and converts between bitmap handles, packed DIBs in global memory and
 * bitmap file images. BuildInfo fills a fixed-size block with a header and a default colour table
 * or masks. BitmapToPackedDib asks the screen DC for the pixels of a bitmap handle, and
 * PackedDibToBitmap checks a packed block against its own header before turning it back into a
 * device-dependent bitmap. ToBmpImage gets a packed DIB through PackedOf, puts a file header in
 * front of it, and gives the lock or the converted copy back through ReleasePacked.
 */
#include "graphics/DibConvert.h"

#include <cstdlib>
#include <cstring>

namespace {

// 1024 bytes is 256 four-byte colour entries, which BuildInfo copies unchanged as the 8-bit table.
const BYTE kDefault8BitTable[1024] = {
#include "graphics/DefaultPalette.inc"
};

// Rows are red, green, blue; BuildInfo reverses each one into the blue, green, red order of a
// colour entry.
const BYTE k4BitTable[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// 40-byte header plus 256 four-byte entries, the largest table BuildInfo writes, so every bit
// count fits in one block.
constexpr int kInfoBlock = 1064;

int ScreenBitsPerPixel() {
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 0;
    // Bits per pixel times planes. A failed GetDC gives 0, which BuildInfo then rejects as a bit
    // count.
    int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
    ::ReleaseDC(nullptr, screen);
    return bits;
}

// Colour-table entries that follow a header of this bit count in a packed DIB.
int TableEntries(int bitCount) {
    // For example, 4 gives 16 entries, 8 gives 256, and 16 or more gives none.
    return bitCount <= 8 ? (1 << bitCount) : 0;
}

} // namespace

int BuildInfo(int bitCount, BITMAPINFO** info, int* size, int width, int height) {
    if (!info)
        return 0;
    *info = nullptr;
    // A bit count of 0 takes the screen's depth. That depth must still pass the check below.
    if (bitCount == 0)
        bitCount = ScreenBitsPerPixel();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return 0;
    // calloc zeroes the block, so every table entry not written below stays black.
    BITMAPINFO* bi = static_cast<BITMAPINFO*>(std::calloc(1, kInfoBlock));
    if (!bi)
        return 0;
    int used = kInfoBlock;
    BITMAPINFOHEADER& h = bi->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = BI_RGB;
    // 24 and 32 bits: no colour table follows, and 0 cannot be misread as a table length.
    h.biClrUsed = bitCount <= 16 ? (1u << bitCount) : 0;
    BYTE* table = reinterpret_cast<BYTE*>(bi) + sizeof(BITMAPINFOHEADER);
    switch (bitCount) {
    case 1:
        // Entry 0 stays black from calloc and entry 1 becomes white, so 48 is 40 plus two entries.
        table[4] = table[5] = table[6] = 255;
        used = 48;
        break;
    case 4:
        for (int i = 0; i < 16; ++i) {
            table[4 * i] = k4BitTable[i][2];
            table[4 * i + 1] = k4BitTable[i][1];
            table[4 * i + 2] = k4BitTable[i][0];
        }
        used = 40 + 64;
        break;
    case 8:
        std::memcpy(table, kDefault8BitTable, sizeof kDefault8BitTable);
        used = 40 + 1024;
        break;
    case 16: {
        h.biCompression = BI_BITFIELDS;
        // Red, green and blue masks for 16-bit pixels. BI_BITFIELDS tells readers that these three
        // DWORDs follow the header.
        DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(table, masks, sizeof masks);
        used = 40 + 64;
        break;
    }
    default:
        used = 40;
        break;
    }
    *info = bi;
    if (size)
        *size = used;
    return 1;
}

// A handle that is not a bitmap is taken as a global memory block and copied byte for byte,
// without being checked as a DIB.
HGLOBAL BitmapToPackedDib(HANDLE handle, void** bitsOut) {
    if (bitsOut)
        *bitsOut = nullptr;
    if (!handle)
        return nullptr;
    if (::GetObjectType(handle) != OBJ_BITMAP) {
        SIZE_T size = ::GlobalSize(handle);
        if (size == 0)
            return nullptr;
        const void* source = ::GlobalLock(handle);
        if (!source)
            return nullptr;
        HGLOBAL copy = ::GlobalAlloc(GMEM_FIXED, size);
        if (copy)
            std::memcpy(copy, source, size);
        ::GlobalUnlock(handle);
        return copy;
    }
    BITMAP bm;
    if (!::GetObjectA(handle, sizeof bm, &bm))
        return nullptr;
    // Planes times bits per pixel. At 8 bits or fewer this sets the colour table length that
    // headerBytes reserves.
    int bitCount = bm.bmPlanes * bm.bmBitsPixel;
    int entries = TableEntries(bitCount);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;

    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return nullptr;
    // The default palette is selected and realized so that GetDIBits reports colours against it.
    // finish restores the old palette and releases the DC on every exit after this point.
    HPALETTE oldPalette = ::SelectPalette(screen, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
    ::RealizePalette(screen);
    auto finish = [&](HGLOBAL result) {
        if (oldPalette)
            ::SelectPalette(screen, oldPalette, FALSE);
        ::ReleaseDC(nullptr, screen);
        return result;
    };

    size_t headerBytes = sizeof header + 4 * static_cast<size_t>(entries);
    // The 12 spare bytes leave room for three masks in case the query writes bit-field masks after
    // the table.
    BITMAPINFO* probe = static_cast<BITMAPINFO*>(std::calloc(1, headerBytes + 12));
    if (!probe)
        return finish(nullptr);
    std::memcpy(probe, &header, sizeof header);
    ::GetDIBits(screen, static_cast<HBITMAP>(handle), 0, static_cast<UINT>(bm.bmHeight), nullptr, probe,
                DIB_RGB_COLORS);
    // With null bits, GetDIBits only fills in the header, and biSizeImage is the value wanted from
    // it.
    size_t image = probe->bmiHeader.biSizeImage;
    std::free(probe);
    // Fallback size: 24 bits and 10 pixels wide gives (240 + 31) / 32 * 4 = 32 bytes per row,
    // times the height.
    if (image == 0)
        image = static_cast<size_t>(DibStride(bitCount, bm.bmWidth)) * static_cast<size_t>(bm.bmHeight);
    // The query may switch to bit fields; ask again for the plain layout in the final block.
    HGLOBAL block = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, headerBytes + image);
    if (!block)
        return finish(nullptr);
    BITMAPINFO* info = static_cast<BITMAPINFO*>(block);
    std::memcpy(info, &header, sizeof header);
    info->bmiHeader.biSizeImage = static_cast<DWORD>(image);
    // The pixels start right after the header and table, and bitsOut points into this block, so it
    // is valid only while the block lives.
    void* bits = static_cast<BYTE*>(block) + headerBytes;
    if (!::GetDIBits(screen, static_cast<HBITMAP>(handle), 0, static_cast<UINT>(bm.bmHeight), bits, info,
                     DIB_RGB_COLORS)) {
        ::GlobalFree(block);
        return finish(nullptr);
    }
    if (bitsOut)
        *bitsOut = bits;
    return finish(block);
}

HBITMAP PackedDibToBitmap(HANDLE handle) {
    if (!handle)
        return nullptr;
    if (::GetObjectType(handle) == OBJ_BITMAP) {
        // A bitmap handle makes a round trip through a temporary packed copy. The recursion works
        // on that copy, which is freed once the new bitmap exists.
        HGLOBAL packed = BitmapToPackedDib(handle, nullptr);
        if (!packed)
            return nullptr;
        HBITMAP result = PackedDibToBitmap(packed);
        ::GlobalFree(packed);
        return result;
    }
    SIZE_T blockSize = ::GlobalSize(handle);
    if (blockSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const BITMAPINFO* info = static_cast<const BITMAPINFO*>(::GlobalLock(handle));
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    HBITMAP result = nullptr;
    // The header, its colour table and the pixels must all lie inside the block.
    if (h.biSize >= sizeof(BITMAPINFOHEADER) && h.biSize <= blockSize && h.biWidth > 0 && h.biHeight != 0 &&
        h.biPlanes == 1 && h.biBitCount >= 1 && h.biBitCount <= 32 &&
        (h.biBitCount > 8 || h.biClrUsed <= (1u << h.biBitCount))) {
        // No biClrUsed means a full table at 8 bits or fewer: for example 8 bits gives 256
        // entries, so offset is 40 + 1024 = 1064.
        size_t entries = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
        size_t masks = h.biCompression == BI_BITFIELDS ? 3 : 0;
        // Above 8 bits only the explicit entries and any masks count. 16 bits with BI_BITFIELDS
        // and no biClrUsed gives 40 + 12 = 52.
        size_t offset = h.biBitCount <= 8 ? 40 + 4 * entries : 40 + 4 * (static_cast<size_t>(h.biClrUsed) + masks);
        // A larger header, such as 124 bytes, pushes the pixels 84 bytes further.
        if (h.biSize > 40)
            offset += h.biSize - 40;
        size_t stride = (static_cast<size_t>(h.biBitCount) * static_cast<size_t>(h.biWidth) + 31) / 32 * 4;
        // A negative height marks a top-down image. Its absolute value is the row count.
        size_t rows = static_cast<size_t>(h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight);
        size_t image = stride * rows;
        // The subtraction comes after offset is known to fit, so the check cannot overflow the way
        // offset + image could.
        if (offset <= blockSize && image <= blockSize - offset) {
            HDC screen = ::GetDC(nullptr);
            if (screen) {
                HPALETTE palette = nullptr;
                HPALETTE oldPalette = nullptr;
                // A palette is only built for a palette-based screen and a table of 1 to 256
                // entries, read from just after the header.
                if (entries <= 256 && entries > 0 && (::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE)) {
                    LOGPALETTE* lp =
                        static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY)));
                    if (lp) {
                        // 0x300 is the LOGPALETTE version value.
                        lp->palVersion = 0x300;
                        lp->palNumEntries = static_cast<WORD>(entries);
                        const RGBQUAD* table =
                            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
                        for (size_t i = 0; i < entries; ++i) {
                            lp->palPalEntry[i].peRed = table[i].rgbRed;
                            lp->palPalEntry[i].peGreen = table[i].rgbGreen;
                            lp->palPalEntry[i].peBlue = table[i].rgbBlue;
                        }
                        palette = ::CreatePalette(lp);
                        std::free(lp);
                    }
                    if (palette) {
                        oldPalette = ::SelectPalette(screen, palette, FALSE);
                        ::RealizePalette(screen);
                    }
                }
                // The pixels are read at offset inside the locked block, which the checks above
                // have kept within blockSize.
                result = ::CreateDIBitmap(screen, &h, CBM_INIT, reinterpret_cast<const BYTE*>(info) + offset, info,
                                          DIB_RGB_COLORS);
                if (oldPalette)
                    ::SelectPalette(screen, oldPalette, FALSE);
                ::ReleaseDC(nullptr, screen);
                // The palette is deleted only after it has been deselected and the DC released.
                if (palette)
                    ::DeleteObject(palette);
            }
        }
    }
    ::GlobalUnlock(handle);
    return result;
}

namespace {
// The packed DIB of a handle: the block itself, or a converted copy that *owned receives.
const BITMAPINFO* PackedOf(HANDLE handle, HGLOBAL* owned, SIZE_T* size) {
    *owned = nullptr;
    // A handle that is not a bitmap is used directly as the packed block. Only a converted block
    // is stored in *owned.
    HGLOBAL block = static_cast<HGLOBAL>(handle);
    if (::GetObjectType(handle) == OBJ_BITMAP) {
        block = BitmapToPackedDib(handle, nullptr);
        *owned = block;
    }
    if (!block)
        return nullptr;
    *size = ::GlobalSize(block);
    // A too-small block returns null without locking. A converted block is still in *owned, so the
    // caller must release it.
    if (*size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    return static_cast<const BITMAPINFO*>(::GlobalLock(block));
}

void ReleasePacked(HANDLE handle, HGLOBAL owned) {
    // A converted copy is unlocked and freed. A caller's block is only unlocked, and only when the
    // caller passes its handle.
    if (owned) {
        ::GlobalUnlock(owned);
        ::GlobalFree(owned);
    } else if (handle) {
        ::GlobalUnlock(handle);
    }
}

// Bytes of a packed DIB before its pixels: the header, the bit-field masks after a 40-byte
// header, and the colour table the header announces (as PackedDibToBitmap reads them).
size_t PixelOffset(const BITMAPINFOHEADER& h) {
    // biClrUsed wins when set. Otherwise a full table is counted at 8 bits or fewer.
    size_t entries = h.biClrUsed ? h.biClrUsed : static_cast<size_t>(TableEntries(h.biBitCount));
    // Headers larger than 40 bytes already hold the masks inside biSize, so the 12 extra bytes are
    // counted only after a 40-byte header. A 32-bit BI_BITFIELDS DIB gives 52 with a 40-byte
    // header and 108 with a 108-byte one.
    size_t masks = (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) ? 12 : 0;
    return h.biSize + masks + 4 * entries;
}

void FillFileHeader(BITMAPFILEHEADER* fh, size_t offset, SIZE_T size) {
    std::memset(fh, 0, sizeof *fh);
    // The two-byte bitmap file signature, written as one little-endian WORD.
    fh->bfType = 0x4D42;
    fh->bfSize = static_cast<DWORD>(size + sizeof *fh);
    // The pixels start after the 14-byte file header plus the header and table inside the packed
    // DIB.
    fh->bfOffBits = static_cast<DWORD>(sizeof *fh + offset);
}
} // namespace

BYTE* ToBmpImage(HANDLE handle, int* length) {
    if (length)
        *length = 0;
    if (!handle)
        return nullptr;
    HGLOBAL owned = nullptr;
    SIZE_T size = 0;
    const BITMAPINFO* info = PackedOf(handle, &owned, &size);
    BYTE* image = nullptr;
    // A header or table that claims more than the block holds gives no image.
    size_t offset = info ? PixelOffset(info->bmiHeader) : 0;
    // The size cap keeps size plus the file header within an int, so *length cannot overflow.
    if (info && offset <= size && size <= 0x7FFFFFFF - sizeof(BITMAPFILEHEADER)) {
        image = static_cast<BYTE*>(std::malloc(size + sizeof(BITMAPFILEHEADER)));
        if (image) {
            BITMAPFILEHEADER fh;
            FillFileHeader(&fh, offset, size);
            std::memcpy(image, &fh, sizeof fh);
            // The whole global block is copied, including any bytes beyond the pixels.
            std::memcpy(image + sizeof fh, info, size);
            if (length)
                *length = static_cast<int>(size + sizeof fh);
        }
    }
    // The handle is passed only when PackedOf locked something or converted a copy, so a block
    // that was never locked is not unlocked.
    ReleasePacked(info || owned ? handle : nullptr, owned);
    return image;
}
