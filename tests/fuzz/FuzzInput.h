// Splitting one fuzzer input into the values a harness needs: numbers from the front, the
// rest as bytes. Every read past the end gives zeros, so every input is usable.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace fuzz {

class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
    // A number in [low, high].
    int Range(int low, int high) {
        uint32_t span = static_cast<uint32_t>(high - low) + 1;
        return low + static_cast<int>(U32() % span);
    }
    bool Bool() { return U8() & 1; }
    // Up to max bytes, ending at the first 0xFF 0xFE pair (a separator) or the end.
    std::string Piece(size_t max) {
        std::string out;
        while (m_pos < m_size && out.size() < max) {
            if (m_data[m_pos] == 0xFF && m_pos + 1 < m_size && m_data[m_pos + 1] == 0xFE) {
                m_pos += 2;
                break;
            }
            out += static_cast<char>(m_data[m_pos++]);
        }
        return out;
    }
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(m_data + m_pos), m_size - m_pos);
        m_pos = m_size;
        return out;
    }
    size_t Remaining() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A broken property: says which and stops the run, so the input is kept as a finding.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::Fail(#condition);                                                                                  \
    } while (0)
