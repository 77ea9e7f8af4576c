// Checks the headers of a bitmap file against the file's length before any loader sees it.
// Pure: no platform headers, builds natively.
#pragma once
#include <cstddef>
#include <cstdint>

enum class BmpFileCheck {
    Ok,
    CutInHeaders,   // the file ends inside its file header, info header, masks or colour table
    NotBitmap,      // no "BM" signature
    BadHeaderSize,  // not a header of the info family (40 to 124 bytes)
    BadGeometry,    // width, height, planes, bit count or compression that no bitmap has
    BadColourCount, // more colours than the depth can index (or than any palette holds)
    BadPixelOffset, // the pixel offset lies beyond the end of the file or inside the headers
    PixelsPastEnd,  // the pixel data runs past the end of the file
    ShortHead,      // the caller gave fewer bytes than the check needs
};

// The most bytes of the file start the check reads: file header, the longest info header,
// three masks and a table of 256 colours.
constexpr size_t kBmpHeadBytes = 14 + 124 + 12 + 256 * 4;

// head holds the first headLength bytes of a file of fileLength bytes: the whole file, or at
// least min(fileLength, kBmpHeadBytes) bytes of it.
BmpFileCheck CheckBmpFile(const std::uint8_t* head, size_t headLength, std::uint64_t fileLength);

// A short English name of the result, for test messages.
const char* BmpFileCheckName(BmpFileCheck result);
