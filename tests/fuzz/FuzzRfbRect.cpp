// The rectangle decoders: every encoding on any bytes writes only inside its rectangle, and a
// stream fed in pieces decodes exactly as the same stream fed whole.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "rfb/RectDecoder.h"

using namespace nxrfb;

namespace {

constexpr uint32_t kSentinel = 0x00ABCDEF;

// Fills the rectangle with one colour, or fails when asked to.
class CFakeJpeg : public IJpegDecoder {
public:
    bool Decode(const uint8_t* jpeg, size_t len, int w, int h, uint32_t* out) override {
        if (len == 0 || (jpeg[0] & 1))
            return false;
        for (long long i = 0; i < static_cast<long long>(w) * h; ++i)
            out[i] = jpeg[len - 1];
        return true;
    }
};

struct SRectPlan {
    int32_t encoding;
    SRect rect;
};

// A framebuffer with a margin of sentinel pixels right of and below it (in the stride and in
// spare rows), so a write past its edge shows too.
struct SScreen {
    SScreen(int w, int h) : memory(static_cast<size_t>(w + 3) * (h + 2), kSentinel) {
        fb.width = w;
        fb.height = h;
        fb.stride = w + 3;
        fb.pixels = memory.data();
    }
    bool OutsideUntouched(const SRect& r) const {
        for (int y = 0; y < fb.height + 2; ++y)
            for (int x = 0; x < fb.stride; ++x) {
                bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (!inside &&
                    memory[static_cast<size_t>(y) * fb.stride + x] != outside[static_cast<size_t>(y) * fb.stride + x])
                    return false;
            }
        return true;
    }
    std::vector<uint32_t> memory, outside;
    CFramebuffer fb;
};

// Decodes the rectangles from the stream, cut into pieces at the given lengths (the rest whole).
// Returns how far it came: the index of the rectangle that ended the run.
size_t DecodeAll(const std::vector<SRectPlan>& plan, const std::vector<uint8_t>& stream,
                 const std::vector<size_t>& cuts, const CPixelConverter& pf, SScreen& screen, EDecode* last) {
    CFakeJpeg jpeg;
    CRectDecoder decoder;
    decoder.SetJpegDecoder(&jpeg);
    std::vector<uint8_t> pending;
    size_t fed = 0, cut = 0;
    for (size_t k = 0; k < plan.size(); ++k) {
        if (!decoder.Begin(plan[k].encoding, plan[k].rect, screen.fb)) {
            *last = EDecode::Error;
            return k;
        }
        screen.outside = screen.memory;
        for (;;) {
            CByteReader in(pending.data(), pending.size());
            *last = decoder.Step(in, pf, screen.fb);
            FUZZ_CHECK(screen.OutsideUntouched(plan[k].rect));
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(in.Position()));
            if (*last != EDecode::More)
                break;
            if (fed == stream.size())
                return k;
            size_t n = cut < cuts.size() ? cuts[cut++] : stream.size() - fed;
            n = std::min(std::max<size_t>(n, 1), stream.size() - fed);
            pending.insert(pending.end(), stream.begin() + static_cast<long>(fed),
                           stream.begin() + static_cast<long>(fed + n));
            fed += n;
        }
        if (*last == EDecode::Error)
            return k;
    }
    return plan.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int32_t kEncodings[] = {kEncRaw, kEncCopyRect, kEncRre, kEncHextile, kEncTight, kEncZrle};
    fuzz::CInput in(data, size);
    SPixelFormat format;
    switch (in.U8() % 4) {
    case 0:
        format = SPixelFormat::Rgb888();
        break;
    case 1:
        format = SPixelFormat::Rgb565();
        break;
    default: {
        uint8_t wire[16];
        for (uint8_t& b : wire)
            b = in.U8();
        format = SPixelFormat::Decode(wire);
        if (!format.Valid())
            return 0;
    }
    }
    SScreen screen(in.Range(1, 48), in.Range(1, 48));
    std::vector<SRectPlan> plan(1 + in.U8() % 3);
    for (SRectPlan& p : plan) {
        uint8_t pick = in.U8();
        p.encoding = pick < 252 ? kEncodings[pick % 6] : static_cast<int32_t>(in.U32());
        p.rect.x = in.Range(0, screen.fb.width);
        p.rect.y = in.Range(0, screen.fb.height);
        p.rect.w = in.Range(0, screen.fb.width - p.rect.x);
        p.rect.h = in.Range(0, screen.fb.height - p.rect.y);
        if (in.U8() == 0xFF) // now and then a rectangle that does not fit
            p.rect.w += 1;
    }
    std::vector<size_t> cuts(in.U8() % 8);
    for (size_t& c : cuts)
        c = in.U8();
    std::string rest = in.Rest();
    std::vector<uint8_t> stream(rest.begin(), rest.end());
    for (size_t i = 0; i < screen.memory.size(); ++i)
        screen.memory[i] = (i * 2654435761u) & 0xFFFFFF; // CopyRect reads something other than the sentinel
    for (int y = 0; y < screen.fb.height + 2; ++y)
        for (int x = 0; x < screen.fb.stride; ++x)
            if (x >= screen.fb.width || y >= screen.fb.height)
                screen.memory[static_cast<size_t>(y) * screen.fb.stride + x] = kSentinel;

    CPixelConverter pf(format);
    SScreen whole = screen;
    whole.fb.pixels = whole.memory.data();
    EDecode lastPieces = EDecode::More, lastWhole = EDecode::More;
    size_t reachedPieces = DecodeAll(plan, stream, cuts, pf, screen, &lastPieces);
    size_t reachedWhole = DecodeAll(plan, stream, {}, pf, whole, &lastWhole);
    FUZZ_CHECK(reachedPieces == reachedWhole && lastPieces == lastWhole);
    if (lastWhole != EDecode::Error)
        FUZZ_CHECK(screen.memory == whole.memory);
    return 0;
}
