/*
 * Validates a bitmap file's headers using only its first bytes and its total length. Fields are
 * read little-endian at fixed offsets, and the first problem found is returned as a BmpFileCheck.
 * Each field is read only after a length test proves it lies inside both the file and the head
 * buffer.
 */
#include "graphics/BmpFileCheck.h"

namespace {

// Little-endian reads: the byte at p is the lowest.
std::uint32_t U16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint64_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kLongestHeader = 124;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

} // namespace

BmpFileCheck CheckBmpFile(const std::uint8_t* head, size_t headLength, std::uint64_t fileLength) {
    // At most kBmpHeadBytes (1174) bytes are needed; a 100-byte file needs all 100 of them in
    // head.
    const std::uint64_t need = fileLength < kBmpHeadBytes ? fileLength : kBmpHeadBytes;
    if ((!head && need > 0) || headLength < need)
        return BmpFileCheck::ShortHead;
    if (fileLength < kFileHeader)
        return BmpFileCheck::CutInHeaders;
    if (head[0] != 'B' || head[1] != 'M')
        return BmpFileCheck::NotBitmap;
    const std::uint32_t offset = U32(head + 10);
    // Four more bytes hold the info header's size.
    if (fileLength < kFileHeader + 4)
        return BmpFileCheck::CutInHeaders;
    const std::uint32_t headerSize = U32(head + 14);
    if (headerSize < kInfoHeader || headerSize > kLongestHeader)
        return BmpFileCheck::BadHeaderSize;
    // Because head holds at least min(fileLength, 1174) bytes and headerSize is at most 124,
    // passing here puts every info-header field read below inside head.
    if (fileLength < kFileHeader + headerSize)
        return BmpFileCheck::CutInHeaders;

    const std::uint8_t* h = head + kFileHeader;
    // Width and height are signed 32-bit values; a negative height marks rows stored top row
    // first.
    const std::int64_t width = static_cast<std::int32_t>(U32(h + 4));
    const std::int64_t height = static_cast<std::int32_t>(U32(h + 8));
    const std::uint32_t planes = U16(h + 12);
    const std::uint32_t bits = U16(h + 14);
    const std::uint32_t compression = U32(h + 16);
    const std::uint32_t imageSize = U32(h + 20);
    const std::uint32_t colours = U32(h + 32);
    if (width <= 0 || height == 0 || planes != 1)
        return BmpFileCheck::BadGeometry;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return BmpFileCheck::BadGeometry;
    const bool rle = compression == kRle8 || compression == kRle4;
    const bool known = compression == kRgb || (compression == kRle8 && bits == 8) ||
                       (compression == kRle4 && bits == 4) || (compression == kBitFields && (bits == 16 || bits == 32));
    // Run-length data is stored bottom-up only and says its own length.
    if (!known || (rle && (height < 0 || imageSize == 0)))
        return BmpFileCheck::BadGeometry;
    // A 4-bit bitmap may list at most 16 colours, so a count of 17 is rejected.
    if (colours > 256 || (bits <= 8 && colours > (1u << bits)))
        return BmpFileCheck::BadColourCount;

    // A count of 0 means a full table for depths of 8 or fewer, and no table above that.
    const std::uint64_t entries = colours ? colours : (bits <= 8 ? (1u << bits) : 0);
    // A 40-byte header with bit fields is followed by three 4-byte masks; longer headers hold the
    // masks inside.
    const std::uint64_t masks = (compression == kBitFields && headerSize == kInfoHeader) ? 12 : 0;
    // Example: 8 bits, a 40-byte header and no count give 14 + 40 + 0 + 1024 = 1078.
    const std::uint64_t headersEnd = kFileHeader + headerSize + masks + 4 * entries;
    if (headersEnd > fileLength)
        return BmpFileCheck::CutInHeaders;
    if (offset > fileLength || offset < headersEnd)
        return BmpFileCheck::BadPixelOffset;

    const std::uint64_t room = fileLength - offset;
    if (rle)
        return imageSize <= room ? BmpFileCheck::Ok : BmpFileCheck::PixelsPastEnd;
    // Rows are padded to 4 bytes: 24 bits by 10 pixels gives (240 + 31) / 32 * 4 = 32. Width is at
    // least 1, so stride is at least 4.
    const std::uint64_t stride = (bits * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    // Dividing the room, instead of multiplying rows by stride, keeps this test from overflowing.
    if (rows > room / stride)
        return BmpFileCheck::PixelsPastEnd;
    return BmpFileCheck::Ok;
}

const char* BmpFileCheckName(BmpFileCheck result) {
    switch (result) {
    case BmpFileCheck::Ok:
        return "ok";
    case BmpFileCheck::CutInHeaders:
        return "cut in headers";
    case BmpFileCheck::NotBitmap:
        return "not a bitmap";
    case BmpFileCheck::BadHeaderSize:
        return "bad header size";
    case BmpFileCheck::BadGeometry:
        return "bad geometry";
    case BmpFileCheck::BadColourCount:
        return "bad colour count";
    case BmpFileCheck::BadPixelOffset:
        return "bad pixel offset";
    case BmpFileCheck::PixelsPastEnd:
        return "pixels past end";
    case BmpFileCheck::ShortHead:
        return "short head";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}
