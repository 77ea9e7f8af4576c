// Services the platform driver gives the protocol core.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nxrfb {

class IDesCipher {
public:
    virtual ~IDesCipher() = default;
    // DES-ECB of two 8-byte blocks in place. The key is the password already cut or padded to
    // 8 bytes with each byte's bits reversed. Returns 0 when the platform cannot do it.
    virtual bool EncryptEcb(const uint8_t key[8], uint8_t block16[16]) = 0;
};

class IJpegDecoder {
public:
    virtual ~IJpegDecoder() = default;
    // Decodes a JPEG image that must be exactly w x h into out (w*h pixels, 0x00RRGGBB, rows
    // top-down, no padding). Returns 0 on any failure, which ends the connection.
    virtual bool Decode(const uint8_t* jpeg, size_t len, int w, int h, uint32_t* out) = 0;
};

} // namespace nxrfb
