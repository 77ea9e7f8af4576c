// Building server byte streams for the protocol tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

namespace rfbtest {

class CBytes {
public:
    CBytes& U8(unsigned v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    CBytes& U16(unsigned v) { return U8(v >> 8).U8(v); }
    CBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    CBytes& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    CBytes& Text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    CBytes& Raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    CBytes& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // 32-bit little-endian 0x00RRGGBB pixel.
    CBytes& Pix32(uint32_t rgb) { return U8(rgb).U8(rgb >> 8).U8(rgb >> 16).U8(0); }
    // 16-bit little-endian RGB565 pixel value.
    CBytes& Pix16(unsigned v) { return U8(v).U8(v >> 8); }
    // ZRLE 3-byte pixel of the 32-bit format: the low three bytes, little-endian.
    CBytes& Cpix(uint32_t rgb) { return U8(rgb).U8(rgb >> 8).U8(rgb >> 16); }
    // Tight 3-byte pixel: R, G, B.
    CBytes& Tpix(uint32_t rgb) { return U8(rgb >> 16).U8(rgb >> 8).U8(rgb); }
    // Tight's compact length.
    CBytes& Compact(uint32_t n) {
        if (n < 128)
            return U8(n);
        if (n < 16384)
            return U8(0x80 | (n & 0x7F)).U8(n >> 7);
        return U8(0x80 | (n & 0x7F)).U8(0x80 | ((n >> 7) & 0x7F)).U8(n >> 14);
    }
    CBytes& Rect(int x, int y, int w, int h, int32_t enc) { return U16(x).U16(y).U16(w).U16(h).S32(enc); }

    std::vector<uint8_t> b;
};

// A server's persistent zlib stream: each block ends with a sync flush.
class CDeflater {
public:
    CDeflater() {
        std::memset(&m_z, 0, sizeof m_z);
        deflateInit(&m_z, 6);
    }
    ~CDeflater() { deflateEnd(&m_z); }
    CDeflater(const CDeflater&) = delete;
    CDeflater& operator=(const CDeflater&) = delete;

    std::vector<uint8_t> Block(const std::vector<uint8_t>& data) {
        std::vector<uint8_t> out(data.size() * 2 + 64);
        m_z.next_in = const_cast<Bytef*>(data.data());
        m_z.avail_in = static_cast<uInt>(data.size());
        m_z.next_out = out.data();
        m_z.avail_out = static_cast<uInt>(out.size());
        deflate(&m_z, Z_SYNC_FLUSH);
        out.resize(out.size() - m_z.avail_out);
        return out;
    }

private:
    z_stream m_z;
};

} // namespace rfbtest
