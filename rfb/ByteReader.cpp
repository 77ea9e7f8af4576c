/*
 * Each read calls Need first and returns before touching m_pos when the bytes are short. A caller
 * can therefore retry the same read after more input arrives. Multi-byte values are assembled most
 * significant byte first, and the writer appends them in the same order.
 */
#include "rfb/ByteReader.h"

#include <cstring>

namespace nxrfb {

bool CByteReader::U8(uint8_t& value) {
    if (!Need(1))
        return false;
    value = m_data[m_pos++];
    return true;
}

bool CByteReader::U16(uint16_t& value) {
    if (!Need(2))
        return false;
    // Bytes 0x12 0x34 give 0x1234.
    value = static_cast<uint16_t>(m_data[m_pos] << 8 | m_data[m_pos + 1]);
    m_pos += 2;
    return true;
}

bool CByteReader::U32(uint32_t& value) {
    if (!Need(4))
        return false;
    const uint8_t* p = m_data + m_pos;
    value =
        static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    m_pos += 4;
    return true;
}

bool CByteReader::S32(int32_t& value) {
    uint32_t u;
    if (!U32(u))
        return false;
    // The bits are reinterpreted as two's complement: 0xFFFFFFFF gives -1.
    value = static_cast<int32_t>(u);
    return true;
}

bool CByteReader::Skip(size_t n) {
    if (!Need(n))
        return false;
    m_pos += n;
    return true;
}

bool CByteReader::Bytes(size_t n, const uint8_t*& data) {
    if (!Need(n))
        return false;
    data = m_data + m_pos;
    m_pos += n;
    return true;
}

bool CByteReader::Copy(size_t n, uint8_t* out) {
    if (!Need(n))
        return false;
    // With n equal to 0 memcpy is skipped, so out may then be null.
    if (n)
        std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
}

void CByteWriter::U16(uint16_t value) {
    m_out.push_back(static_cast<uint8_t>(value >> 8));
    m_out.push_back(static_cast<uint8_t>(value));
}

void CByteWriter::U32(uint32_t value) {
    // Shifts of 24, 16, 8 and 0 turn 0x01020304 into the bytes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        m_out.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace nxrfb
