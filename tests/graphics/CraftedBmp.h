// Bitmap files built field by field, for the header check and the loader tests. Pure.
#pragma once
#include <cstdint>
#include <vector>

namespace crafted {

// Its defaults describe a 4 x 2, 8-bit, uncompressed file with a 40-byte header. MakeBmp turns
// that into a 256-entry table and 8 pixel bytes at offset 1078.
struct BmpFields {
    std::uint32_t headerSize = 40;
    std::int32_t width = 4, height = 2;
    std::uint16_t planes = 1, bits = 8;
    std::uint32_t compression = 0, imageSize = 0, colours = 0;
    int tableEntries = -1;    // written entries; -1: what the header asks for
    int masks = 0;            // DWORD masks after the header
    std::int64_t offset = -1; // -1: right after the table
    std::int64_t pixels = -1; // pixel bytes written; -1: stride x rows
};

// Writes the low `bytes` bytes of value, least significant first, dropping the rest. For example,
// Put(v, 0x0102, 2) appends 0x02 and then 0x01.
inline void Put(std::vector<std::uint8_t>& v, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        v.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Builds the info block first so that its final size is known for the file size and the default
// offset. For the defaults that size is 40 + 1024 = 1064 bytes, giving a 1086-byte file.
inline std::vector<std::uint8_t> MakeBmp(const BmpFields& f) {
    std::vector<std::uint8_t> info;
    Put(info, f.headerSize, 4);
    Put(info, static_cast<std::uint32_t>(f.width), 4);
    Put(info, static_cast<std::uint32_t>(f.height), 4);
    Put(info, f.planes, 2);
    Put(info, f.bits, 2);
    Put(info, f.compression, 4);
    Put(info, f.imageSize, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, f.colours, 4);
    Put(info, 0, 4);
    // Zero-pads the header to the size it claims, or to 40 if it claims less.
    info.resize(f.headerSize < 40 ? 40 : f.headerSize, 0);
    // Mask i is 0xF800 shifted right by 5 * i, so the first three masks are 0xF800, 0x07C0 and
    // 0x003E.
    for (int i = 0; i < f.masks; ++i)
        Put(info, 0xF800u >> (5 * i), 4);
    // An explicit count wins, then a nonzero colour count, then 2^bits for depths up to 8; deeper
    // images get no table.
    int entries = f.tableEntries >= 0 ? f.tableEntries
                                      : (f.colours ? static_cast<int>(f.colours) : (f.bits <= 8 ? 1 << f.bits : 0));
    for (int i = 0; i < entries; ++i)
        Put(info, static_cast<std::uint32_t>(i * 0x010101), 4);
    // Rows are padded to whole DWORDs. For example, 24 bits x 5 pixels = 120 bits, plus 31 is 151,
    // divided by 32 is 4, times 4 gives 16 bytes.
    std::uint64_t stride = (static_cast<std::uint64_t>(f.bits) * static_cast<std::uint32_t>(f.width) + 31) / 32 * 4;
    // A negative (top-down) height still needs |height| rows.
    std::uint64_t rows = static_cast<std::uint64_t>(f.height < 0 ? -static_cast<std::int64_t>(f.height) : f.height);
    std::uint64_t pixels = f.pixels >= 0 ? static_cast<std::uint64_t>(f.pixels) : stride * rows;
    std::uint64_t offset = f.offset >= 0 ? static_cast<std::uint64_t>(f.offset) : 14 + info.size();
    std::vector<std::uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    Put(file, 14 + info.size() + pixels, 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    file.insert(file.end(), info.begin(), info.end());
    // Pixel bytes are filler only; the tests care about sizes, not colours.
    file.resize(file.size() + pixels, 0x5A);
    return file;
}

} // namespace crafted
