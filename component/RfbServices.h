// The platform's services for the protocol core: DES through CryptoAPI for VNC
// authentication, JPEG through the Windows imaging component for Tight rectangles.
#pragma once
#include "rfb/Services.h"

namespace nxocx {

class CCryptoDes final : public nxrfb::IDesCipher {
public:
    bool EncryptEcb(const uint8_t key[8], uint8_t block16[16]) override;
};

// Used on one thread; COM is initialised by the caller on that thread.
class CWicJpegDecoder final : public nxrfb::IJpegDecoder {
public:
    bool Decode(const uint8_t* jpeg, size_t len, int w, int h, uint32_t* out) override;
};

} // namespace nxocx
