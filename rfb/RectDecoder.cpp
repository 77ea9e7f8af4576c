/*
 * Decodes framebuffer update rectangles one at a time in Raw, CopyRect, RRE, Hextile, ZRLE or
 * Tight encoding. Begin checks the encoding and the bounds and resets the per-rectangle progress
 * in SState. Step is then called as bytes arrive and returns More when the reader runs short, Done
 * when the rectangle is complete, or Error. Raw, RRE and Hextile keep their progress in SState
 * between calls, while ZRLE and Tight wait for a whole block and rewind the reader on More. The
 * ZRLE stream and the four Tight streams live in SState across rectangles, and Tight's control
 * bits reset its streams.
 */
#include "rfb/RectDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rfb/Inflater.h"
#include "rfb/Limits.h"

namespace nxrfb {

namespace {

// Hextile tiles are 16x16 and ZRLE tiles 64x64, with the last column and row of tiles cut down to
// what is left.
constexpr int kHextileSide = 16;
constexpr int kZrleSide = 64;

// Bits of the Hextile subencoding byte.
enum : uint8_t {
    kHexRaw = 1,
    kHexBackground = 2,
    kHexForeground = 4,
    kHexAnySubrects = 8,
    kHexColoured = 16,
};

// Where the pixel bytes of a Tight block come from: the reader (short blocks are sent as they
// are) or one of the zlib streams.
class CTightSource {
public:
    // With zlib null, bytes are copied from plain, which the caller has already checked holds the
    // whole block.
    CTightSource(const uint8_t* plain, CInflater* zlib) : m_plain(plain), m_zlib(zlib) {}
    bool Read(uint8_t* out, size_t n) {
        if (n == 0)
            return true;
        if (m_zlib)
            return m_zlib->Read(out, n);
        std::memcpy(out, m_plain, n);
        m_plain += n;
        return true;
    }

private:
    const uint8_t* m_plain;
    CInflater* m_zlib;
};

// Tight's compact length: 1 to 3 bytes, 7 + 7 + 8 bits.
bool ReadCompactLength(CByteReader& in, uint32_t& len) {
    // The third byte adds all 8 of its bits, so the largest length is 2^22-1; bytes 0x90 0x4E give
    // 16 + (78 << 7) = 10000.
    uint8_t b;
    if (!in.U8(b))
        return false;
    len = b & 0x7F;
    if (b & 0x80) {
        if (!in.U8(b))
            return false;
        len |= static_cast<uint32_t>(b & 0x7F) << 7;
        if (b & 0x80) {
            if (!in.U8(b))
                return false;
            len |= static_cast<uint32_t>(b) << 14;
        }
    }
    return true;
}

} // namespace

// Begin resets everything here except the zlib streams and the reusable scratch and pixels
// buffers.
struct CRectDecoder::SState {
    int32_t encoding = -1;
    SRect rect;
    // Raw: rows done. RRE: subrects left after the header. Hextile: the next tile.
    int row = 0;
    bool headerDone = false;
    uint32_t subrectsLeft = 0;
    int tileX = 0, tileY = 0;
    uint32_t background = 0, foreground = 0;
    CInflater zrle;
    // Tight's four streams, chosen by bits 4-5 of the control byte and reset by bits 0-3.
    CInflater tight[4];
    std::vector<uint8_t> scratch;
    std::vector<uint32_t> pixels;

    EDecode Raw(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb);
    EDecode CopyRect(CByteReader& in, const CFramebuffer& fb);
    EDecode Rre(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb);
    EDecode Hextile(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb);
    EDecode Zrle(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb);
    bool ZrleTile(const CPixelConverter& pf, const CFramebuffer& fb, int tx, int ty, int tw, int th);
    EDecode Tight(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb, IJpegDecoder* jpeg);
};

CRectDecoder::CRectDecoder() : m_state(new SState) {}
CRectDecoder::~CRectDecoder() = default;

bool CRectDecoder::Handles(int32_t encoding) {
    switch (encoding) {
    case kEncRaw:
    case kEncCopyRect:
    case kEncRre:
    case kEncHextile:
    case kEncZrle:
    case kEncTight:
        return true;
    default:
        return false;
    }
}

bool CRectDecoder::Begin(int32_t encoding, const SRect& rect, const CFramebuffer& fb) {
    SState& s = *m_state;
    // Cleared first, so after a refused rectangle Step returns Error instead of resuming the
    // previous one.
    s.encoding = -1;
    if (!Handles(encoding) || !fb.Contains(rect.x, rect.y, rect.w, rect.h))
        return false;
    s.encoding = encoding;
    s.rect = rect;
    s.row = 0;
    s.headerDone = false;
    s.subrectsLeft = 0;
    s.tileX = s.tileY = 0;
    s.background = s.foreground = 0;
    return true;
}

EDecode CRectDecoder::Step(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb) {
    SState& s = *m_state;
    // The framebuffer may only be replaced between rectangles; check again all the same.
    if (!fb.Contains(s.rect.x, s.rect.y, s.rect.w, s.rect.h))
        return EDecode::Error;
    switch (s.encoding) {
    case kEncRaw:
        return s.Raw(in, pf, fb);
    case kEncCopyRect:
        return s.CopyRect(in, fb);
    case kEncRre:
        return s.Rre(in, pf, fb);
    case kEncHextile:
        return s.Hextile(in, pf, fb);
    case kEncZrle:
        return s.Zrle(in, pf, fb);
    case kEncTight:
        return s.Tight(in, pf, fb, m_jpeg);
    default:
        return EDecode::Error;
    }
}

// row counts the rows already drawn, so the next call starts at the first row not yet drawn.
EDecode CRectDecoder::SState::Raw(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb) {
    const size_t bpp = pf.BytesPerPixel();
    const size_t rowBytes = static_cast<size_t>(rect.w) * bpp;
    while (row < rect.h) {
        const uint8_t* p;
        if (!in.Bytes(rowBytes, p))
            return EDecode::More;
        pf.ConvertRow(p, fb.Row(rect.y + row) + rect.x, rect.w);
        ++row;
    }
    return EDecode::Done;
}

EDecode CRectDecoder::SState::CopyRect(CByteReader& in, const CFramebuffer& fb) {
    uint16_t sx, sy;
    // Need checks all four bytes first, so the two U16 reads cannot fail.
    if (!in.Need(4))
        return EDecode::More;
    in.U16(sx);
    in.U16(sy);
    // The source must also lie inside the framebuffer; together with the destination check in
    // Step, every row copied is in range.
    if (!fb.Contains(sx, sy, rect.w, rect.h))
        return EDecode::Error;
    // Nothing to move (an empty desktop has no pixel memory at all).
    if (rect.w == 0 || rect.h == 0)
        return EDecode::Done;
    const size_t bytes = static_cast<size_t>(rect.w) * sizeof(uint32_t);
    // When the source is above the destination, rows are copied bottom-up so overlapping rows are
    // read before they are overwritten; memmove handles overlap within a row.
    if (sy < rect.y) {
        for (int r = rect.h - 1; r >= 0; --r)
            std::memmove(fb.Row(rect.y + r) + rect.x, fb.Row(sy + r) + sx, bytes);
    } else {
        for (int r = 0; r < rect.h; ++r)
            std::memmove(fb.Row(rect.y + r) + rect.x, fb.Row(sy + r) + sx, bytes);
    }
    return EDecode::Done;
}

EDecode CRectDecoder::SState::Rre(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb) {
    const size_t bpp = pf.BytesPerPixel();
    // The header (subrect count and background pixel) is read once; later calls go straight to the
    // subrects.
    if (!headerDone) {
        if (!in.Need(4 + bpp))
            return EDecode::More;
        in.U32(subrectsLeft);
        const uint8_t* p;
        in.Bytes(bpp, p);
        // Checked before anything is drawn.
        if (subrectsLeft > kMaxRreSubrects)
            return EDecode::Error;
        fb.Fill(rect.x, rect.y, rect.w, rect.h, pf.Convert(p));
        headerDone = true;
    }
    // subrectsLeft counts down, so a call that returns More resumes at the next subrect.
    while (subrectsLeft) {
        if (!in.Need(bpp + 8))
            return EDecode::More;
        const uint8_t* p;
        uint16_t x, y, w, h;
        in.Bytes(bpp, p);
        in.U16(x);
        in.U16(y);
        in.U16(w);
        in.U16(h);
        // Written as subtractions so no sum can overflow: with rect.w 100, x 90 and w 11, the
        // check w > 10 gives Error.
        if (x > rect.w || y > rect.h || w > rect.w - x || h > rect.h - y)
            return EDecode::Error;
        fb.Fill(rect.x + x, rect.y + y, w, h, pf.Convert(p));
        --subrectsLeft;
    }
    return EDecode::Done;
}

EDecode CRectDecoder::SState::Hextile(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb) {
    const size_t bpp = pf.BytesPerPixel();
    while (tileY < rect.h) {
        // tw and th clip the edge tiles, e.g. a 40-wide rectangle gives tiles 16, 16 and 8 wide.
        const int tw = rect.w - tileX < kHextileSide ? rect.w - tileX : kHextileSide;
        const int th = rect.h - tileY < kHextileSide ? rect.h - tileY : kHextileSide;
        const int ox = rect.x + tileX, oy = rect.y + tileY;
        const size_t start = in.Position();
        // A tile is decoded only once all of it is there, so a partial tile leaves no trace.
        uint8_t mask;
        if (!in.U8(mask))
            return EDecode::More;
        if (mask & kHexRaw) {
            const uint8_t* p;
            if (!in.Bytes(static_cast<size_t>(tw) * th * bpp, p)) {
                in.Rewind(start);
                return EDecode::More;
            }
            for (int r = 0; r < th; ++r, p += static_cast<size_t>(tw) * bpp)
                pf.ConvertRow(p, fb.Row(oy + r) + ox, tw);
        } else {
            size_t need = 0;
            if (mask & kHexBackground)
                need += bpp;
            if (mask & kHexForeground)
                need += bpp;
            if (mask & kHexAnySubrects)
                need += 1;
            if (!in.Need(need)) {
                in.Rewind(start);
                return EDecode::More;
            }
            const uint8_t* p;
            // A tile without the background or foreground bit reuses the colours left by an
            // earlier tile of this rectangle.
            uint32_t bg = background, fg = foreground;
            if (mask & kHexBackground) {
                in.Bytes(bpp, p);
                bg = pf.Convert(p);
            }
            if (mask & kHexForeground) {
                in.Bytes(bpp, p);
                fg = pf.Convert(p);
            }
            uint8_t count = 0;
            if (mask & kHexAnySubrects)
                in.U8(count);
            // A coloured subrect carries a pixel before its two position and size bytes.
            const size_t each = (mask & kHexColoured) ? bpp + 2 : 2;
            const uint8_t* sub;
            if (!in.Bytes(each * count, sub)) {
                in.Rewind(start);
                return EDecode::More;
            }
            // Check every subrect before drawing any.
            for (int i = 0; i < count; ++i) {
                // Skips a coloured subrect's pixel to reach its two bytes: x and y are the nibbles
                // of the first, width-1 and height-1 the nibbles of the second.
                const uint8_t* q = sub + i * each + (each - 2);
                const int sx = q[0] >> 4, sy = q[0] & 15, sw = (q[1] >> 4) + 1, sh = (q[1] & 15) + 1;
                // An x of 12 with a width of 5 in a 16-wide tile reaches 17 and gives Error.
                if (sx + sw > tw || sy + sh > th)
                    return EDecode::Error;
            }
            fb.Fill(ox, oy, tw, th, bg);
            for (int i = 0; i < count; ++i) {
                const uint8_t* q = sub + i * each;
                uint32_t colour = fg;
                if (mask & kHexColoured) {
                    colour = pf.Convert(q);
                    q += bpp;
                }
                fb.Fill(ox + (q[0] >> 4), oy + (q[0] & 15), (q[1] >> 4) + 1, (q[1] & 15) + 1, colour);
            }
            // Stored only after the tile is drawn, so a return with More or Error leaves them
            // unchanged.
            background = bg;
            foreground = fg;
        }
        // Moves on only after a whole tile is drawn, so More retries the same tile.
        tileX += kHextileSide;
        if (tileX >= rect.w) {
            tileX = 0;
            tileY += kHextileSide;
        }
    }
    return EDecode::Done;
}

EDecode CRectDecoder::SState::Zrle(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb) {
    // The length and the whole compressed block must both be there; if the block is short, the
    // reader goes back to the length.
    const size_t start = in.Position();
    uint32_t len;
    if (!in.U32(len))
        return EDecode::More;
    // Checked before waiting for the block, so an oversized length fails at once.
    if (len > kMaxZrleBytes)
        return EDecode::Error;
    const uint8_t* data;
    if (!in.Bytes(len, data)) {
        in.Rewind(start);
        return EDecode::More;
    }
    if (!zrle.Begin(data, len))
        return EDecode::Error;
    // Tiles are decoded left to right, then top to bottom, all out of this one block.
    for (int ty = 0; ty < rect.h; ty += kZrleSide) {
        const int th = rect.h - ty < kZrleSide ? rect.h - ty : kZrleSide;
        for (int tx = 0; tx < rect.w; tx += kZrleSide) {
            const int tw = rect.w - tx < kZrleSide ? rect.w - tx : kZrleSide;
            if (!ZrleTile(pf, fb, rect.x + tx, rect.y + ty, tw, th)) {
                // Finish is still called so the stream forgets this block; its result is not
                // needed here.
                zrle.Finish();
                return EDecode::Error;
            }
        }
    }
    // Finish inflates the rest of the block, and corrupt trailing data makes the whole rectangle
    // an Error.
    return zrle.Finish() ? EDecode::Done : EDecode::Error;
}

// Reads the length of a run: one more than the sum of its bytes, 255 meaning "more follows".
static bool ReadRunLength(CInflater& z, int limit, int& run) {
    // For example, bytes 255, 255, 3 give 1 + 255 + 255 + 3 = 514. A run that grows past limit
    // fails, which keeps every run inside the tile.
    run = 1;
    uint8_t b;
    do {
        if (!z.Read(&b, 1))
            return false;
        run += b;
        if (run > limit)
            return false;
    } while (b == 255);
    return true;
}

bool CRectDecoder::SState::ZrleTile(const CPixelConverter& pf, const CFramebuffer& fb, int ox, int oy, int tw, int th) {
    // Decodes one tile from the ZRLE stream. Subencoding 0 means raw compressed pixels, 1 a single
    // colour, 2-16 packed palette indices, 128 plain runs and 130-255 palette runs.
    const size_t cpp = pf.CpixelBytes();
    uint8_t sub;
    if (!zrle.Read(&sub, 1))
        return false;
    uint32_t palette[128];
    uint8_t cp[4];
    const int paletteSize = sub & 0x7F;
    // 17-127 and 129 are refused; 129 would be a palette run without a palette.
    if ((sub >= 17 && sub <= 127) || sub == 129)
        return false;
    if (sub >= 2) {
        // 128 has no palette; for every other value from 2 upward, the low seven bits count the
        // palette entries.
        for (int i = 0; i < paletteSize && sub != 128; ++i) {
            if (!zrle.Read(cp, cpp))
                return false;
            palette[i] = pf.ConvertCpixel(cp);
        }
    }
    const int area = tw * th;
    if (sub == 0) {
        // scratch is reused between tiles and holds one tile, at most 64 * 64 * 4 bytes.
        scratch.resize(static_cast<size_t>(area) * cpp);
        if (!zrle.Read(scratch.data(), scratch.size()))
            return false;
        const uint8_t* p = scratch.data();
        for (int r = 0; r < th; ++r, p += static_cast<size_t>(tw) * cpp)
            pf.ConvertCpixelRow(p, fb.Row(oy + r) + ox, tw);
        return true;
    }
    if (sub == 1) {
        if (!zrle.Read(cp, cpp))
            return false;
        fb.Fill(ox, oy, tw, th, pf.ConvertCpixel(cp));
        return true;
    }
    if (sub <= 16) {
        // The index width follows the palette size: 2 colours use 1 bit, 3-4 use 2 bits and 5-16
        // use 4 bits. Every row starts on a byte boundary.
        const int bits = paletteSize == 2 ? 1 : paletteSize <= 4 ? 2 : 4;
        const int perByte = 8 / bits;
        const unsigned indexMask = (1u << bits) - 1;
        // For example, tw 10 at 2 bits gives (20 + 7) / 8 = 3 bytes.
        const size_t rowBytes = (static_cast<size_t>(tw) * bits + 7) / 8;
        // Holds at least the 32 bytes of a 64-pixel row at 4 bits.
        uint8_t packed[kZrleSide / 2 * 4];
        for (int r = 0; r < th; ++r) {
            if (!zrle.Read(packed, rowBytes))
                return false;
            uint32_t* out = fb.Row(oy + r) + ox;
            // Each byte's indices from its high bits down.
            for (int i = 0, b = 0; i < tw; ++b) {
                const unsigned byte = packed[b];
                for (int k = 0, shift = 8 - bits; k < perByte && i < tw; ++k, ++i, shift -= bits) {
                    const unsigned index = (byte >> shift) & indexMask;
                    // An index the palette does not have, such as 3 with a three-colour palette,
                    // fails the tile.
                    if (index >= static_cast<unsigned>(paletteSize))
                        return false;
                    out[i] = palette[index];
                }
            }
        }
        return true;
    }
    // Runs, plain (128) or through the palette (130..255); a run may not pass the tile's end.
    int done = 0;
    while (done < area) {
        uint32_t colour;
        // A palette index without its top bit is a single pixel.
        int run = 1;
        if (sub == 128) {
            if (!zrle.Read(cp, cpp))
                return false;
            colour = pf.ConvertCpixel(cp);
            if (!ReadRunLength(zrle, area - done, run))
                return false;
        } else {
            uint8_t index;
            if (!zrle.Read(&index, 1))
                return false;
            if ((index & 0x7F) >= paletteSize)
                return false;
            colour = palette[index & 0x7F];
            if ((index & 0x80) && !ReadRunLength(zrle, area - done, run))
                return false;
        }
        // The run as spans of rows.
        int r = done / tw, c = done % tw;
        done += run;
        while (run > 0) {
            const int span = tw - c < run ? tw - c : run;
            std::fill_n(fb.Row(oy + r) + ox + c, span, colour);
            run -= span;
            c = 0;
            ++r;
        }
    }
    return true;
}

EDecode CRectDecoder::SState::Tight(CByteReader& in, const CPixelConverter& pf, const CFramebuffer& fb,
                                    IJpegDecoder* jpeg) {
    const size_t start = in.Position();
    // On More, every byte this call took is given back, so the next call parses the rectangle
    // again from its control byte.
    auto more = [&] {
        in.Rewind(start);
        return EDecode::More;
    };
    const size_t tpp = pf.TpixelBytes();
    uint8_t control;
    if (!in.U8(control))
        return more();
    // The upper four bits select the method: 8 is fill, 9 is JPEG, and 0-7 is basic compression,
    // where bit 6 says a filter byte follows and bits 4-5 pick the stream.
    const int method = control >> 4;
    // Everything is parsed before a stream is reset or read, so "more" leaves no trace.
    auto resetStreams = [&] {
        for (int i = 0; i < 4; ++i)
            if (control & (1 << i))
                tight[i].Reset();
    };
    if (method == 8) { // fill
        const uint8_t* p;
        // The fill colour is a Tight pixel, so it is 3 bytes when TpixelBytes is 3.
        if (!in.Bytes(tpp, p))
            return more();
        resetStreams();
        fb.Fill(rect.x, rect.y, rect.w, rect.h, pf.ConvertTpixel(p));
        return EDecode::Done;
    }
    if (method == 9) { // JPEG
        uint32_t len;
        const uint8_t* p;
        if (!ReadCompactLength(in, len) || !in.Bytes(len, p))
            return more();
        resetStreams();
        // JPEG needs a decoder and a pixel format of at least 16 bits.
        if (!jpeg || pf.BytesPerPixel() < 2)
            return EDecode::Error;
        if (rect.w == 0 || rect.h == 0)
            return EDecode::Done;
        // The decoder writes w*h pixels into this buffer, which is then copied into the
        // framebuffer row by row.
        pixels.assign(static_cast<size_t>(rect.w) * rect.h, 0);
        if (!jpeg->Decode(p, len, rect.w, rect.h, pixels.data()))
            return EDecode::Error;
        for (int r = 0; r < rect.h; ++r)
            std::memcpy(fb.Row(rect.y + r) + rect.x, pixels.data() + static_cast<size_t>(r) * rect.w,
                        static_cast<size_t>(rect.w) * sizeof(uint32_t));
        return EDecode::Done;
    }
    // Methods 10-15 are refused.
    if (method & 8)
        return EDecode::Error;

    // Basic compression: an optional filter, then the pixel data.
    uint8_t filter = 0;
    if ((control & 0x40) && !in.U8(filter))
        return more();
    // Filter 0 copies, 1 uses a palette and 2 is the gradient; the gradient is refused for 8-bit
    // pixels.
    if (filter > 2 || (filter == 2 && pf.BytesPerPixel() < 2))
        return EDecode::Error;
    uint32_t palette[256];
    int paletteSize = 0;
    if (filter == 1) {
        uint8_t n;
        const uint8_t* p;
        // The count byte holds the palette size minus one, e.g. 1 means 2 colours of tpp bytes
        // each.
        if (!in.U8(n) || !in.Bytes((n + 1u) * tpp, p))
            return more();
        paletteSize = n + 1;
        // A one-colour palette (n of 0) is refused.
        if (paletteSize < 2)
            return EDecode::Error;
        for (int i = 0; i < paletteSize; ++i)
            palette[i] = pf.ConvertTpixel(p + i * tpp);
    }
    const size_t w = rect.w;
    // A two-colour palette packs one bit per pixel, with each row padded to a whole byte. Larger
    // palettes use one byte per pixel, and the other filters tpp bytes. Width 10 with two colours
    // gives 2 bytes a row.
    const size_t rowBytes = filter == 1 ? (paletteSize == 2 ? (w + 7) / 8 : w) : w * tpp;
    const size_t dataBytes = rowBytes * rect.h;
    const uint8_t* data;
    uint32_t len = 0;
    // Fewer than 12 bytes of pixel data come uncompressed and without a length, e.g. a 3x1
    // rectangle of 3-byte pixels is 9 bytes.
    const bool compressed = dataBytes >= 12;
    if (compressed) {
        if (!ReadCompactLength(in, len) || !in.Bytes(len, data))
            return more();
    } else if (!in.Bytes(dataBytes, data)) {
        return more();
    }
    // Resets happen only after the whole block has arrived, so a More cannot cause a reset to be
    // applied twice or lost.
    resetStreams();
    CInflater* zlib = nullptr;
    if (compressed) {
        // Bits 4-5 choose the stream; the block must stay valid until Finish below.
        zlib = &tight[(control >> 4) & 3];
        if (!zlib->Begin(data, len))
            return EDecode::Error;
    }
    CTightSource src(data, zlib);
    // scratch holds one row of wire bytes at a time.
    scratch.resize(rowBytes);
    // The gradient filter predicts each channel from the row above (kept in pixels, as raw
    // channel values) and the pixel to the left.
    const SPixelFormat& f = pf.Format();
    const bool three = tpp == 3;
    // With 3-byte pixels the channels are treated as 8-bit values at shifts 16, 8 and 0, which is
    // also 0x00RRGGBB.
    const uint32_t maxes[3] = {three ? 255u : f.redMax, three ? 255u : f.greenMax, three ? 255u : f.blueMax};
    const int shifts[3] = {three ? 16 : f.redShift, three ? 8 : f.greenShift, three ? 0 : f.blueShift};
    // Two rows of w+1 pixels with three channels each, used in turn as the row above and the
    // current row.
    if (filter == 2)
        pixels.assign((w + 1) * 3 * 2, 0);
    bool ok = true;
    // An error stops the rows, but the stream is still finished below.
    for (int r = 0; r < rect.h && ok; ++r) {
        if (!src.Read(scratch.data(), rowBytes)) {
            ok = false;
            break;
        }
        uint32_t* out = fb.Row(rect.y + r) + rect.x;
        const uint8_t* p = scratch.data();
        if (filter == 0) {
            pf.ConvertTpixelRow(p, out, static_cast<int>(w));
        } else if (filter == 1 && paletteSize == 2) {
            for (size_t i = 0; i < w; ++i)
                out[i] = palette[(p[i / 8] >> (7 - i % 8)) & 1];
        } else if (filter == 1) {
            for (size_t i = 0; i < w; ++i) {
                const int index = p[i];
                if (index >= paletteSize) {
                    ok = false;
                    break;
                }
                out[i] = palette[index];
            }
        } else if (three) {
            // Three 8-bit channels: the same prediction without the per-format masks.
            uint32_t* above = pixels.data() + (r % 2) * (w + 1) * 3;
            uint32_t* here = pixels.data() + ((r + 1) % 2) * (w + 1) * 3;
            if (r == 0)
                std::memset(above, 0, (w + 1) * 3 * sizeof(uint32_t));
            // The zero at column 0 stands for the pixel to the left of the first one.
            here[0] = here[1] = here[2] = 0;
            for (size_t i = 0; i < w; ++i, p += 3) {
                uint32_t value = 0;
                for (int c = 0; c < 3; ++c) {
                    // The prediction is above + left - above-left, clamped to 0..255, e.g. 200 +
                    // 100 - 50 = 250; the wire byte is then added modulo 256.
                    const int predicted = static_cast<int>(above[(i + 1) * 3 + c]) + static_cast<int>(here[i * 3 + c]) -
                                          static_cast<int>(above[i * 3 + c]);
                    const uint32_t pr = predicted < 0 ? 0 : predicted > 255 ? 255 : predicted;
                    const uint32_t v = (pr + p[c]) & 255;
                    here[(i + 1) * 3 + c] = v;
                    // Red is packed first, so value ends up as 0x00RRGGBB.
                    value = value << 8 | v;
                }
                out[i] = value;
            }
        } else {
            // Two rows of channel values, each with a zero column at the left.
            uint32_t* above = pixels.data() + (r % 2) * (w + 1) * 3;
            uint32_t* here = pixels.data() + ((r + 1) % 2) * (w + 1) * 3;
            if (r == 0)
                std::memset(above, 0, (w + 1) * 3 * sizeof(uint32_t));
            here[0] = here[1] = here[2] = 0;
            for (size_t i = 0; i < w; ++i, p += tpp) {
                // The difference is the wire pixel as a raw value, split into channels by the
                // format's shifts and masks.
                const uint32_t diff = three ? (static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) : pf.Load(p);
                uint32_t value = 0;
                for (int c = 0; c < 3; ++c) {
                    const int predicted = static_cast<int>(above[(i + 1) * 3 + c]) + static_cast<int>(here[i * 3 + c]) -
                                          static_cast<int>(above[i * 3 + c]);
                    const uint32_t pr = predicted < 0                            ? 0
                                        : predicted > static_cast<int>(maxes[c]) ? maxes[c]
                                                                                 : predicted;
                    // The addition is modulo max + 1, which the mask gives because Valid requires
                    // 2^n-1, e.g. with max 31, 30 + 5 gives 3.
                    const uint32_t v = (pr + ((diff >> shifts[c]) & maxes[c])) & maxes[c];
                    here[(i + 1) * 3 + c] = v;
                    value |= v << shifts[c];
                }
                // The rebuilt raw value goes through ToRgb to reach 0x00RRGGBB.
                out[i] = three ? value : pf.ToRgb(value);
            }
        }
    }
    // Finish runs even after an error, so the stream forgets this block in every case.
    if (zlib && !zlib->Finish())
        ok = false;
    return ok ? EDecode::Done : EDecode::Error;
}

} // namespace nxrfb
