// Decoding of one rectangle's pixel data into the framebuffer, for the encodings Raw, CopyRect,
// RRE, Hextile, ZRLE and Tight. The decoder keeps the zlib streams of a session and the
// progress inside the current rectangle, so a rectangle may arrive in pieces: Step decodes the
// complete units (a row, a tile, a compressed block) and leaves the reader at the first
// incomplete one. It writes only inside the rectangle, which must lie in the framebuffer.
#pragma once
#include <cstdint>
#include <memory>

#include "rfb/ByteReader.h"
#include "rfb/Framebuffer.h"
#include "rfb/PixelFormat.h"
#include "rfb/Services.h"

namespace nxrfb {

enum EEncoding : int32_t {
    kEncRaw = 0,
    kEncCopyRect = 1,
    kEncRre = 2,
    kEncHextile = 5,
    kEncTight = 7,
    kEncZrle = 16,
    kEncJpegQualityLow = -32,  // -32 + level 0..9
    kEncCompressLevel0 = -256, // -256 + level 0..9
    kEncDesktopSize = -223,
    kEncLastRect = -224,
    kEncCursor = -239,
    kEncQemuExtendedKey = -258,
    kEncDesktopName = -307,
    kEncExtendedDesktopSize = -308,
};

enum class EDecode { Done, More, Error };

struct SRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class CRectDecoder {
public:
    CRectDecoder();
    ~CRectDecoder();
    CRectDecoder(const CRectDecoder&) = delete;
    CRectDecoder& operator=(const CRectDecoder&) = delete;

    // The JPEG service for Tight (may be null: JPEG rectangles then fail). Not owned.
    void SetJpegDecoder(IJpegDecoder* jpeg) { m_jpeg = jpeg; }
    static bool Handles(int32_t encoding);

    // Starts a rectangle. Returns 0 for an encoding it does not handle or a rectangle outside
    // the framebuffer given to Step.
    bool Begin(int32_t encoding, const SRect& rect, const CFramebuffer& fb);
    // Decodes what is complete. On More the reader stands at the start of the unit that is
    // still incomplete; feed more and call again. Error is final for the session.
    EDecode Step(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb);

private:
    struct SState;
    std::unique_ptr<SState> m_state;
    IJpegDecoder* m_jpeg = nullptr;
};

} // namespace nxrfb
