// Every server message through the session: after a handshake (or none), any byte stream ends
// in a connected session or a failure, never reads or writes out of bounds, reports updates
// only inside the desktop, and a stream fed in pieces ends exactly as the same stream fed whole.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "rfb/ClientSession.h"

using namespace nxrfb;

namespace {

// XORs each of the 16 bytes with key byte i % 8 and always succeeds, so the response depends only
// on the key and the challenge. The piecewise run and the whole run therefore compute the same
// result.
class CFakeDes : public IDesCipher {
public:
    bool EncryptEcb(const uint8_t key[8], uint8_t block[16]) override {
        for (int i = 0; i < 16; ++i)
            block[i] ^= key[i % 8];
        return true;
    }
};

// Fails when the data is empty or its first byte is odd; otherwise it fills all w*h pixels with
// the last byte. The product is taken in long long, so a large w*h cannot overflow int.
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

void Append(std::vector<uint8_t>& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}
// Big-endian: 0x1234 is written as 0x12 then 0x34; U32 writes its high half first in the same way.
void U16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void U32(std::vector<uint8_t>& b, uint32_t v) {
    U16(b, v >> 16);
    U16(b, v & 0xFFFF);
}

// A handshake that ends in ServerInit for a w x h desktop of 32-bit pixels.
std::vector<uint8_t> Handshake(int variant, int w, int h) {
    std::vector<uint8_t> b;
    switch (variant) {
    // In 3.8 the server sends a count of one security type, the type itself (1, no security) and a
    // 32-bit result of 0. The 3.7 case below stops after the type, because 3.7 sends no result for
    // that type.
    case 1: // 3.8, no security
        Append(b, "RFB 003.008\n");
        b.push_back(1);
        b.push_back(1);
        U32(b, 0);
        break;
    case 2: // 3.3, VNC authentication
        // In 3.3 the server names the security type as a single 32-bit value (2), then sends the
        // 16-byte challenge and a result of 0.
        Append(b, "RFB 003.003\n");
        U32(b, 2);
        b.insert(b.end(), 16, 0x5A);
        U32(b, 0);
        break;
    default: // 3.7, no security
        Append(b, "RFB 003.007\n");
        b.push_back(1);
        b.push_back(1);
        break;
    }
    // ServerInit: width and height, the 16-byte pixel format, then a name length of 4 and the
    // name.
    U16(b, static_cast<unsigned>(w));
    U16(b, static_cast<unsigned>(h));
    const uint8_t format[16] = {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0};
    b.insert(b.end(), format, format + 16);
    U32(b, 4);
    Append(b, "desk");
    return b;
}

// The end state of one run, compared between the piecewise run and the whole run.
struct SRun {
    bool connected = false, failed = false;
    EFailure failure = kFailNone;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint64_t updates = 0;
};

SRun Run(const SSessionConfig& config, const std::vector<uint8_t>& stream, const std::vector<size_t>& cuts,
         const std::vector<uint8_t>& actions) {
    CFakeDes des;
    CFakeJpeg jpeg;
    CClientSession session(config, &des, &jpeg);
    int width = 0, height = 0;
    size_t fed = 0, cut = 0;
    while (fed < stream.size()) {
        // Each piece takes the next cut length, clamped to at least 1 and at most what remains;
        // the last piece takes the rest. For cuts {0, 300} on 100 bytes the pieces are 1 and 99
        // bytes long. Without the lower clamp a zero cut would feed nothing.
        size_t n = cut < cuts.size() ? cuts[cut++] : stream.size() - fed;
        n = std::min(std::max<size_t>(n, 1), stream.size() - fed);
        bool failedBefore = session.HasFailed();
        size_t taken = session.Feed(stream.data() + fed, n);
        // A session that had already failed takes no bytes; a live one takes the whole piece
        // unless it fails during this Feed.
        FUZZ_CHECK(failedBefore ? taken == 0 : (session.HasFailed() || taken == n));
        fed += n;
        for (const SEvent& e : session.TakeEvents()) {
            switch (e.kind) {
            case kEvConnected:
            case kEvDesktopResized:
                width = e.width;
                height = e.height;
                // Resize and connect events update the desktop size, and each later rectangle
                // update must lie inside the last size reported.
                FUZZ_CHECK(width >= 0 && height >= 0 && width <= config.maxDesktopSide &&
                           height <= config.maxDesktopSide);
                break;
            case kEvRectUpdated:
                FUZZ_CHECK(e.x >= 0 && e.y >= 0 && e.width >= 0 && e.height >= 0 && e.x + e.width <= width &&
                           e.y + e.height <= height);
                break;
            case kEvFailed:
                FUZZ_CHECK(session.HasFailed());
                break;
            default:
                break;
            }
        }
        const CFramebuffer& fb = session.Framebuffer();
        if (session.IsConnected())
            FUZZ_CHECK(fb.width == width && fb.height == height);
        // Output is drained after every piece and then discarded, since no server reads it.
        session.TakeOutput();
    }
    // The input calls, at any point of the session.
    for (size_t i = 0; i + 3 < actions.size(); i += 4) {
        switch (actions[i] % 5) {
        case 0:
            // Multiplying by 257 spreads one byte over 16 bits: 0x12 becomes 0x1212.
            session.KeyEvent(actions[i + 1] * 257u, actions[i + 2] & 1);
            break;
        case 1:
            // Coordinates span from 0 * 300 - 30000 = -30000 to 255 * 300 - 30000 = 46500, so
            // negative positions and positions far outside the desktop both occur.
            session.PointerEvent(actions[i + 1] * 300 - 30000, actions[i + 2] * 300 - 30000, actions[i + 3]);
            break;
        case 2:
            session.ClientCutText(actions.data() + i, 4);
            break;
        case 3:
            session.RequestUpdate(actions[i + 1] & 1);
            break;
        default:
            session.QemuKeyEvent(actions[i + 1], actions[i + 2], actions[i + 3] & 1);
            break;
        }
    }
    session.TakeOutput();
    SRun run;
    // The connected state is recorded before Close; the failure state is read after Close.
    run.connected = session.IsConnected();
    session.Close();
    run.failed = session.HasFailed();
    run.failure = session.Failure();
    const CFramebuffer& fb = session.Framebuffer();
    run.width = fb.width;
    run.height = fb.height;
    // Only width pixels are taken from each row, so anything in a row beyond the width is left out
    // of the comparison.
    for (int y = 0; y < fb.height; ++y)
        run.pixels.insert(run.pixels.end(), fb.Row(y), fb.Row(y) + fb.width);
    run.updates = session.UpdatesCompleted();
    (void)session.VersionText();
    (void)session.SeenEncodings();
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    SSessionConfig config;
    config.password = "secret";
    config.quality = in.U8() % 4;
    // View-only is chosen only when the byte is 0xFF, and a forced encoding only when the byte is
    // below 16, each of the four values then being picked four times.
    config.viewOnly = in.U8() == 0xFF;
    config.autoRequest = in.Bool();
    config.maxDesktopSide = 64;
    uint8_t force = in.U8();
    static const int kForced[] = {0, 5, 16, 7};
    if (force < 16)
        config.forceEncoding = kForced[force % 4];
    int variant = in.U8() % 4;
    std::vector<size_t> cuts(in.U8() % 8);
    for (size_t& c : cuts)
        c = in.U8();
    std::string actionText = in.Piece(32);
    std::vector<uint8_t> actions(actionText.begin(), actionText.end());
    std::vector<uint8_t> stream;
    // Variant 0 sends no handshake, so the raw bytes start the stream; the desktop sides include
    // 0.
    if (variant != 0)
        stream = Handshake(variant, in.Range(0, 40), in.Range(0, 40));
    std::string rest = in.Rest();
    stream.insert(stream.end(), rest.begin(), rest.end());

    SRun pieces = Run(config, stream, cuts, actions);
    SRun whole = Run(config, stream, {}, actions);
    FUZZ_CHECK(pieces.connected == whole.connected && pieces.failed == whole.failed);
    FUZZ_CHECK(pieces.failure == whole.failure && pieces.updates == whole.updates);
    FUZZ_CHECK(pieces.width == whole.width && pieces.height == whole.height);
    // Pixels are compared only when the run did not fail or failed with kFailServerClosed; the
    // other fields are compared in every case.
    if (!pieces.failed || pieces.failure == kFailServerClosed)
        FUZZ_CHECK(pieces.pixels == whole.pixels);
    return 0;
}
