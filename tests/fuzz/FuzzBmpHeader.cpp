// The bitmap-file header checks: the same answer from the whole file and from its head, and
// a file they accept really holds its headers, colour table and pixel rows.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "graphics/BmpFileCheck.h"

namespace {

// Little-endian 16-bit read: bytes 0x34 0x12 give 0x1234.
uint32_t U16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    // Builds a 32-bit value from two little-endian halves: 78 56 34 12 gives 0x12345678.
    return U16(p) | (U16(p + 2) << 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    BmpFileCheck whole = CheckBmpFile(file.data(), file.size(), file.size());
    // A file shorter than kBmpHeadBytes is its own head, and the head check must agree with the
    // whole-file check.
    size_t headLength = size < kBmpHeadBytes ? size : kBmpHeadBytes;
    std::vector<uint8_t> head(data, data + headLength);
    FUZZ_CHECK(CheckBmpFile(head.data(), head.size(), size) == whole);
    if (headLength > 0) {
        std::vector<uint8_t> shorter(data, data + headLength - 1);
        FUZZ_CHECK(CheckBmpFile(shorter.data(), shorter.size(), size) == BmpFileCheck::ShortHead);
    }
    // A file longer than the bytes at hand: the head alone must not be read past.
    if (size >= 8) {
        // Adds up to 0xFFFFFF taken from the last four bytes, so the declared length is at least
        // the bytes at hand; only the absence of a crash is checked.
        uint64_t claimed = size + (U32(data + size - 4) & 0xFFFFFF);
        std::vector<uint8_t> part(data, data + (claimed < kBmpHeadBytes ? size : std::min(size, kBmpHeadBytes)));
        // The call is made only when the part holds as many bytes as the claimed length's head
        // needs, so it goes past the ShortHead answer.
        if (part.size() >= std::min<uint64_t>(claimed, kBmpHeadBytes))
            (void)CheckBmpFile(part.data(), part.size(), claimed);
    }
    FUZZ_CHECK(BmpFileCheckName(whole) != nullptr);
    if (whole != BmpFileCheck::Ok)
        return 0;

    // Once the file is Ok, the fields are read straight from the bytes: the info header starts at
    // 14, after the file header, whose bytes 10 to 13 hold the pixel offset.
    const uint8_t* h = file.data() + 14;
    uint32_t offset = U32(file.data() + 10);
    uint32_t headerSize = U32(h);
    int32_t width = static_cast<int32_t>(U32(h + 4));
    int32_t height = static_cast<int32_t>(U32(h + 8));
    uint32_t bits = U16(h + 14), compression = U32(h + 16), imageSize = U32(h + 20), colours = U32(h + 32);
    FUZZ_CHECK(file[0] == 'B' && file[1] == 'M');
    FUZZ_CHECK(headerSize >= 40 && headerSize <= 124 && 14 + headerSize <= size);
    FUZZ_CHECK(width > 0 && height != 0 && height != INT32_MIN);
    // Four bytes per colour entry; with no colour count and 8 bits this gives 256 entries, or 1024
    // bytes.
    uint64_t table = 4ull * (colours ? colours : (bits <= 8 ? 1u << bits : 0));
    FUZZ_CHECK(offset >= 14 + headerSize + table && offset <= size);
    if (compression == 1 || compression == 2) {
        FUZZ_CHECK(height > 0 && imageSize <= size - offset);
    } else {
        // Each row is padded to a multiple of four bytes: width 3 at 24 bits gives (72 + 31) / 32
        // * 4 = 12 bytes.
        uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
        // A negative height marks top-down rows; INT32_MIN was excluded above, so the magnitude is
        // the row count.
        uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
        FUZZ_CHECK(row * rows <= size - offset);
    }
    return 0;
}
