// Bitmap headers and conversions between bitmap handles, packed DIBs in global memory and
// bitmap file images. Blocks and handles returned belong to the caller.
#pragma once
#include <windows.h>

// Builds a header (and colour table) for a bit count of 0 (the screen's), 1, 4, 8, 16, 24 or 32
// in a new block of 1064 bytes (free with std::free); *size receives the bytes in use.
// Returns 0 (nothing allocated) for any other bit count.
int BuildInfo(int bitCount, BITMAPINFO** info, int* size, int width, int height);

// From a bitmap handle: a packed DIB in fixed global memory (free with GlobalFree); bitsOut (may
// be null) receives the address of its pixels. From a global memory block: a fixed copy of it.
HGLOBAL BitmapToPackedDib(HANDLE handle, void** bitsOut);

// A device-dependent bitmap from a packed DIB in global memory (a bitmap handle is converted
// first). Null when the block is shorter than its header, colour table and pixels claim.
HBITMAP PackedDibToBitmap(HANDLE handle);

// A bitmap file image (14-byte file header, then the packed DIB) of a bitmap handle or packed
// DIB, allocated with std::malloc (free with std::free); *length receives its size.
BYTE* ToBmpImage(HANDLE handle, int* length);

// Writes ToBmpImage's two pieces to a new file. 1 when both were written.
int SaveBmp(const char* path, HANDLE handle);

// Stride in bytes of a row: ((bitCount x width + 31) / 32) x 4.
inline int DibStride(int bitCount, int width) {
    return ((bitCount * width + 31) / 32) * 4;
}
