// The bitmap-file header check: crafted files, then mutated and cut copies of good ones under the
// sanitizers (the check reads only what it was given).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "graphics/BmpFileCheck.h"
#include "tests/graphics/CraftedBmp.h"

namespace {

using crafted::BmpFields;
using crafted::MakeBmp;

// Passes the copy's size both as the bytes in memory and as the file's length, so the check treats
// the whole file as its head and the two lengths always agree.
BmpFileCheck Check(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> exact(file); // exactly sized, so a read past the end is caught
    return CheckBmpFile(exact.data(), exact.size(), exact.size());
}

} // namespace

TEST(BmpFileCheck, CraftedFiles) {
    // Each case starts from default BmpFields and changes only what its lambda sets, so the
    // expected result follows from those few fields.
    auto with = [](std::function<void(BmpFields&)> change) {
        BmpFields f;
        change(f);
        return MakeBmp(f);
    };
    // Takes the file by value, so the good file it was given stays whole, and keeps only its first
    // length bytes.
    auto cut = [](std::vector<std::uint8_t> file, size_t length) {
        file.resize(length);
        return file;
    };
    // The name goes to SCOPED_TRACE, so a failing expectation reports which crafted file it was.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        BmpFileCheck expected;
    } cases[] = {
        // good files
        {"8-bit 4x2", MakeBmp({}), BmpFileCheck::Ok},
        {"8-bit with 4 colours", with([](BmpFields& f) { f.colours = 4; }), BmpFileCheck::Ok},
        {"24-bit top-down", with([](BmpFields& f) {
             // A negative height marks a top-down bitmap in the BMP format, so a negative value
             // here is valid and must not be treated as a bad size.
             f.bits = 24;
             f.height = -3;
         }),
         BmpFileCheck::Ok},
        {"1-bit 9 wide", with([](BmpFields& f) {
             // At 1 bit per pixel, a width of 9 gives a row of 9 bits, which is not a whole number
             // of bytes.
             f.bits = 1;
             f.width = 9;
         }),
         BmpFileCheck::Ok},
        {"16-bit bit fields", with([](BmpFields& f) {
             // Compression 3 is the format's bit-field mode, which puts three colour masks after
             // the 40-byte info header.
             f.bits = 16;
             f.compression = 3;
             f.masks = 3;
         }),
         BmpFileCheck::Ok},
        {"124-byte header, 256 colours", with([](BmpFields& f) {
             // 124 bytes is the largest info header size in the format, and 256 colours fill an
             // 8-bit table.
             f.headerSize = 124;
             f.colours = 256;
         }),
         BmpFileCheck::Ok},
        {"RLE8 with its length", with([](BmpFields& f) {
             // Compression 1 is RLE8, whose length comes from imageSize rather than from the width
             // and height; 6 matches the 6 pixel bytes present.
             f.compression = 1;
             f.imageSize = 6;
             f.pixels = 6;
         }),
         BmpFileCheck::Ok},
        {"extra bytes after the pixels", with([](BmpFields& f) { f.pixels = 100; }), BmpFileCheck::Ok},
        // cut inside the headers
        {"empty", {}, BmpFileCheck::CutInHeaders},
        {"cut in file header", cut(MakeBmp({}), 10), BmpFileCheck::CutInHeaders},
        {"cut before header size", cut(MakeBmp({}), 16), BmpFileCheck::CutInHeaders},
        {"34 bytes, cut in info header", cut(MakeBmp({}), 34), BmpFileCheck::CutInHeaders},
        {"cut in colour table", cut(MakeBmp({}), 14 + 40 + 100), BmpFileCheck::CutInHeaders},
        {"cut in masks",
         cut(with([](BmpFields& f) {
                 // 14 + 40 + 6 stops 6 bytes into the 12 bytes of three 4-byte masks, so the masks
                 // are cut while both headers are whole.
                 f.bits = 16;
                 f.compression = 3;
                 f.masks = 3;
             }),
             14 + 40 + 6),
         BmpFileCheck::CutInHeaders},
        // not a bitmap, or not one of ours
        {"reversed signature",
         [] {
             // Swapping the two signature bytes gives "MB" instead of "BM", which must be refused
             // as not a bitmap.
             auto f = MakeBmp({});
             f[0] = 'M';
             f[1] = 'B';
             return f;
         }(),
         BmpFileCheck::NotBitmap},
        {"core header", with([](BmpFields& f) { f.headerSize = 12; }), BmpFileCheck::BadHeaderSize},
        {"header of 5000 bytes", with([](BmpFields& f) { f.headerSize = 5000; }), BmpFileCheck::BadHeaderSize},
        {"width 0", with([](BmpFields& f) { f.width = 0; }), BmpFileCheck::BadGeometry},
        {"negative width", with([](BmpFields& f) {
             // Setting pixels to 8 keeps pixel bytes in the file, so the width's sign is what the
             // check is expected to reject.
             f.width = -4;
             f.pixels = 8;
         }),
         BmpFileCheck::BadGeometry},
        {"height 0", with([](BmpFields& f) { f.height = 0; }), BmpFileCheck::BadGeometry},
        {"two planes", with([](BmpFields& f) { f.planes = 2; }), BmpFileCheck::BadGeometry},
        {"2 bits", with([](BmpFields& f) { f.bits = 2; }), BmpFileCheck::BadGeometry},
        {"RLE8 on 24 bits", with([](BmpFields& f) {
             // RLE8 applies only to 8-bit bitmaps, so pairing it with 24 bits is a geometry error,
             // not a compression the check can follow.
             f.bits = 24;
             f.compression = 1;
         }),
         BmpFileCheck::BadGeometry},
        {"JPEG compression", with([](BmpFields& f) { f.compression = 4; }), BmpFileCheck::BadGeometry},
        {"top-down RLE8", with([](BmpFields& f) {
             // A compressed bitmap cannot be stored top-down, so the negative height is rejected
             // even though imageSize matches the 6 bytes present.
             f.compression = 1;
             f.height = -2;
             f.imageSize = 6;
             f.pixels = 6;
         }),
         BmpFileCheck::BadGeometry},
        // colour counts
        {"colours 0x7FFFFFFF", with([](BmpFields& f) {
             // The 256 table entries are really present, so the refusal comes from the count
             // itself; 0x7FFFFFFF colours at 4 bytes each is 0x1FFFFFFFC bytes, more than 32 bits
             // hold.
             f.colours = 0x7FFFFFFF;
             f.tableEntries = 256;
         }),
         BmpFileCheck::BadColourCount},
        {"4-bit with 17 colours", with([](BmpFields& f) {
             // 4 bits index at most 2^4 = 16 colours, so 17 is one over.
             f.bits = 4;
             f.colours = 17;
         }),
         BmpFileCheck::BadColourCount},
        {"24-bit with 257 colours", with([](BmpFields& f) {
             // Even a depth without a palette is held to at most 256 colours: 257 is refused.
             f.bits = 24;
             f.colours = 257;
         }),
         BmpFileCheck::BadColourCount},
        // pixel offset and pixel data
        {"offset 100000", with([](BmpFields& f) { f.offset = 100000; }), BmpFileCheck::BadPixelOffset},
        {"offset inside the table", with([](BmpFields& f) { f.offset = 14 + 40 + 16; }), BmpFileCheck::BadPixelOffset},
        {"offset 0", with([](BmpFields& f) { f.offset = 0; }), BmpFileCheck::BadPixelOffset},
        {"100x100 with 10 bytes of pixels", with([](BmpFields& f) {
             // At 8 bits a 100-pixel row takes 100 bytes, already a multiple of 4, so the pixels
             // need 100 × 100 = 10000 bytes against the 10 present.
             f.width = 100;
             f.height = 100;
             f.pixels = 10;
         }),
         BmpFileCheck::PixelsPastEnd},
        {"one pixel row short", with([](BmpFields& f) { f.pixels = 4; }), BmpFileCheck::PixelsPastEnd},
        {"huge dimensions", with([](BmpFields& f) {
             // Each row needs 0x7FFFFFFF × 4 = 0x1FFFFFFFC bytes, and the whole image needs 2^64 −
             // 2^34 + 4: far past the 8 bytes present and beyond what 32-bit arithmetic can hold.
             f.bits = 32;
             f.width = 0x7FFFFFFF;
             f.height = -0x7FFFFFFF;
             f.pixels = 8;
         }),
         BmpFileCheck::PixelsPastEnd},
        {"RLE8 longer than the file", with([](BmpFields& f) {
             // imageSize claims 70 bytes of RLE data while only 6 follow, so the stated length
             // decides and runs past the end.
             f.compression = 1;
             f.imageSize = 70;
             f.pixels = 6;
         }),
         BmpFileCheck::PixelsPastEnd},
    };
    // Names are compared instead of enum values, so a mismatch prints both results readably.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(BmpFileCheckName(c.expected), BmpFileCheckName(Check(c.file)));
    }
}

// CheckBmpFile takes the bytes in memory (the head) and the file's full length apart, so a caller
// can check a large file from its opening bytes only.
TEST(BmpFileCheck, HeadAndFileLength) {
    std::vector<std::uint8_t> file = MakeBmp({});
    // The first kBmpHeadBytes are enough for a long file; fewer are not.
    BmpFields big;
    // 400 × 400 pixels make the file longer than kBmpHeadBytes, which the assert confirms, so only
    // part of the file is passed as its head.
    big.width = 400;
    big.height = 400;
    std::vector<std::uint8_t> large = MakeBmp(big);
    ASSERT_GT(large.size(), kBmpHeadBytes);
    // Only the head is in memory, yet the result is Ok: the pixels are measured against the file
    // length and are not read.
    EXPECT_EQ(BmpFileCheck::Ok, CheckBmpFile(large.data(), kBmpHeadBytes, large.size()));
    // 100 bytes of head are too few even though the file itself is long enough.
    EXPECT_EQ(BmpFileCheck::ShortHead, CheckBmpFile(large.data(), 100, large.size()));
    // A null head with length 0 is reported as ShortHead.
    EXPECT_EQ(BmpFileCheck::ShortHead, CheckBmpFile(nullptr, 0, 10));
    // The length of the file decides, not the length of the head.
    EXPECT_EQ(BmpFileCheck::PixelsPastEnd, CheckBmpFile(file.data(), file.size(), file.size() - 1));
}

// Cut and mutated headers run under the sanitizers, so any read outside the exactly sized copy
// fails the test.
TEST(BmpFileCheck, MutatedAndCutFilesNeverReadPastTheirBytes) {
    // The four seeds cover the default 8-bit file, a top-down 24-bit file, a bit-field 16-bit file
    // and a 124-byte header with 4 bits.
    std::vector<std::vector<std::uint8_t>> seeds = {MakeBmp({}), MakeBmp([] {
                                                        BmpFields f;
                                                        f.bits = 24;
                                                        f.height = -3;
                                                        return f;
                                                    }()),
                                                    MakeBmp([] {
                                                        BmpFields f;
                                                        f.bits = 16;
                                                        f.compression = 3;
                                                        f.masks = 3;
                                                        return f;
                                                    }()),
                                                    MakeBmp([] {
                                                        BmpFields f;
                                                        f.headerSize = 124;
                                                        f.bits = 4;
                                                        return f;
                                                    }())};
    // A fixed seed makes every run check the same 20000 files.
    std::mt19937 rng(1212);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> file = seeds[static_cast<size_t>(i) % seeds.size()];
        // Between 0 and 3 random bytes change among the first 60, so each seed must be at least 60
        // bytes long for these writes to stay inside it.
        for (int k = rng() % 4; k > 0; --k)
            file[rng() % 60] = static_cast<std::uint8_t>(byte(rng)); // the headers
        // The kept length ranges from 0 to the full size inclusive, so the unmutated whole file is
        // sometimes checked as well.
        file.resize(rng() % (file.size() + 1));
        std::vector<std::uint8_t> exact(file);
        BmpFileCheck result = CheckBmpFile(exact.data(), exact.size(), exact.size());
        // A file the check accepts must hold both headers (14 + 40 = 54 bytes), and its pixel
        // offset must not point past its end.
        if (result == BmpFileCheck::Ok) {
            ASSERT_GE(exact.size(), 54u);
            // Byte 13 is widened before the shift by 24, because a byte promoted to int and
            // shifted that far would overflow a signed int from 0x80 up.
            std::uint32_t offset =
                exact[10] | (exact[11] << 8) | (exact[12] << 16) | (static_cast<std::uint32_t>(exact[13]) << 24);
            EXPECT_LE(offset, exact.size());
        }
    }
}
