// Reading and writing the big-endian fields of the protocol. The reader never reads past the
// bytes it was given: Need(n) says whether n more bytes are there, and the reads after a
// successful Need are unchecked by design only in the sense that they cannot fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nxrfb {

class CByteReader {
public:
    CByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // 1 when n more bytes are available; 0 means "more input needed".
    bool Need(size_t n) const { return n <= m_size - m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    size_t Position() const { return m_pos; }
    void Rewind(size_t position) { m_pos = position <= m_size ? position : m_size; }

    // Each read returns 0 (and leaves the position) when the bytes are not there.
    bool U8(uint8_t& value);
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool S32(int32_t& value);
    bool Skip(size_t n);
    // Points at the next n bytes and moves past them.
    bool Bytes(size_t n, const uint8_t*& data);
    bool Copy(size_t n, uint8_t* out);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Appends big-endian fields to a byte vector.
class CByteWriter {
public:
    explicit CByteWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void U8(uint8_t value) { m_out.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void S32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void Zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
    void Bytes(const uint8_t* data, size_t n) { m_out.insert(m_out.end(), data, data + n); }

private:
    std::vector<uint8_t>& m_out;
};

} // namespace nxrfb
