// One zlib stream of a session, read as exact byte counts out of a compressed block that has
// fully arrived. Running out of the block is malformed input, never "more".
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace nxrfb {

class CInflater {
public:
    CInflater();
    ~CInflater();
    CInflater(const CInflater&) = delete;
    CInflater& operator=(const CInflater&) = delete;

    // Starts over with an empty dictionary (Tight's reset bits).
    void Reset();
    // The next compressed block; the memory must stay valid until Finish. Returns 0 when zlib
    // cannot be set up.
    bool Begin(const uint8_t* data, size_t len);
    // Exactly n bytes of output, or 0 when the block ends first or is corrupt.
    bool Read(uint8_t* out, size_t n);
    // Inflates what is left of the block (its output is not needed) and forgets it. Returns 0
    // when that rest is corrupt.
    bool Finish();

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

} // namespace nxrfb
