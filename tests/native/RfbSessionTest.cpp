// The session state machine: each protocol version and security outcome through to the first
// requests, the messages of a running session, and hostile or truncated server streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RfbTestUtil.h"
#include "rfb/ClientSession.h"
#include "rfb/Limits.h"
#include "rfb/RectDecoder.h"

using namespace nxrfb;
using rfbtest::CBytes;
using rfbtest::CDeflater;

namespace {

// "Encrypts" by XOR with the key, so the expected response is easy to write down.
class CFakeDes : public IDesCipher {
public:
    // Each call records the key, XORs the 16-byte block with the 8-byte key repeated twice, and
    // returns succeed. Tests can then inspect the key the session derived and predict its answer.
    bool EncryptEcb(const uint8_t key[8], uint8_t block[16]) override {
        keys.emplace_back(key, key + 8);
        for (int i = 0; i < 16; ++i)
            block[i] ^= key[i % 8];
        return succeed;
    }
    std::vector<std::vector<uint8_t>> keys;
    bool succeed = true;
};

// The challenge bytes run from 0x10 to 0x1F, so a byte misplaced in the answer shows up as a
// mismatch.
std::vector<uint8_t> Challenge() {
    std::vector<uint8_t> c(16);
    for (int i = 0; i < 16; ++i)
        c[i] = static_cast<uint8_t>(0x10 + i);
    return c;
}

// The message is width and height, then a 32 bpp, depth 24, little-endian true-colour format with
// 8-bit channels at shifts 16, 8 and 0 and three padding bytes. The desktop name follows, length
// first.
CBytes ServerInit(int w, int h, const std::string& name) {
    CBytes b;
    b.U16(w).U16(h);
    b.U8(32).U8(24).U8(0).U8(1).U16(255).U16(255).U16(255).U8(16).U8(8).U8(0).Zeros(3);
    return b.U32(static_cast<uint32_t>(name.size())).Text(name);
}

struct SSession {
    // The session gets the fake cipher and null as its third argument. Because des is declared
    // before session, the session is destroyed before the cipher it points to.
    explicit SSession(SSessionConfig c = SSessionConfig()) : session(c, &des, nullptr) {}
    void Feed(const std::vector<uint8_t>& b) { session.Feed(b.data(), b.size()); }
    // Feeding one byte per call makes the parser stop and resume at every possible split inside
    // each message.
    void FeedByteByByte(const std::vector<uint8_t>& b) {
        for (uint8_t c : b)
            session.Feed(&c, 1);
    }
    CFakeDes des;
    CClientSession session;
};

// This is true if any queued event has the given kind, whatever its position or how many there
// are.
bool HasEvent(const std::vector<SEvent>& events, EEventKind kind) {
    for (const SEvent& e : events)
        if (e.kind == kind)
            return true;
    return false;
}

// The session after a 3.8 handshake without security and a 16 x 8 desktop.
struct SConnected : SSession {
    // The version, security type 1, a zero result and ServerInit arrive in one call. Output and
    // events are then drained, so each test sees only what its own input causes.
    explicit SConnected(SSessionConfig c = SSessionConfig()) : SSession(c) {
        Feed(CBytes().Text("RFB 003.008\n").U8(1).U8(1).U32(0).Raw(ServerInit(16, 8, "desk").b).b);
        EXPECT_TRUE(session.IsConnected());
        session.TakeOutput();
        session.TakeEvents();
    }
};

} // namespace

// --- Handshake

struct SHandshakeCase {
    const char* name;
    std::string password;
    std::vector<uint8_t> server; // everything up to ServerInit or the failure
    std::vector<uint8_t> reply;  // what we send before ClientInit (or in all, on failure)
    EFailure failure;            // kFailNone: connected
    std::string reason;
    // A value of 0 means no type was chosen, as in the refused, unsupported and version-failure
    // cases.
    int securityType;
    // This is the version the session reports, which is the one it answered with. A 3.5 server
    // shows as 3.3, 3.889 or 4.0 show as 3.8, and the field is empty when no version was accepted.
    std::string version;
};

static std::vector<SHandshakeCase> HandshakeCases() {
    const std::vector<uint8_t> init = ServerInit(16, 8, "desk").b;
    const std::vector<uint8_t> ch = Challenge();
    // The fake cipher's answer for "pass": the challenge XOR the bit-reversed key.
    const uint8_t key[8] = {0x0E, 0x86, 0xCE, 0xCE, 0, 0, 0, 0};
    std::vector<uint8_t> answer(16);
    for (int i = 0; i < 16; ++i)
        answer[i] = static_cast<uint8_t>(ch[i] ^ key[i % 8]);
    std::vector<SHandshakeCase> c;
    // In 3.3 the server alone picks the type as a 32-bit number, so the client's reply is only its
    // version. 3.7 and 3.8 send a byte count and a list of types, and the client answers with one
    // byte.
    c.push_back({"3.3 none", "", CBytes().Text("RFB 003.003\n").U32(1).Raw(init).b, CBytes().Text("RFB 003.003\n").b,
                 kFailNone, "", 1, "3.3"});
    c.push_back({"3.3 VNC authentication", "pass", CBytes().Text("RFB 003.003\n").U32(2).Raw(ch).U32(0).Raw(init).b,
                 CBytes().Text("RFB 003.003\n").Raw(answer).b, kFailNone, "", 2, "3.3"});
    // Type 0 in 3.3 is a refusal, followed by a reason with its length first.
    c.push_back({"3.3 refused with a reason", "", CBytes().Text("RFB 003.003\n").U32(0).U32(4).Text("busy").b,
                 CBytes().Text("RFB 003.003\n").b, kFailRefused, "busy", 0, "3.3"});
    c.push_back({"3.3 failed authentication has no reason", "pass",
                 CBytes().Text("RFB 003.003\n").U32(2).Raw(ch).U32(1).b, CBytes().Text("RFB 003.003\n").Raw(answer).b,
                 kFailAuth, "", 2, "3.3"});
    c.push_back({"3.5 is read as 3.3", "", CBytes().Text("RFB 003.005\n").U32(1).Raw(init).b,
                 CBytes().Text("RFB 003.003\n").b, kFailNone, "", 1, "3.3"});
    // In 3.7, ServerInit follows security type 1 directly, with no 32-bit result in between. This
    // checks that the session does not wait for one.
    c.push_back({"3.7 none has no security result", "", CBytes().Text("RFB 003.007\n").U8(1).U8(1).Raw(init).b,
                 CBytes().Text("RFB 003.007\n").U8(1).b, kFailNone, "", 1, "3.7"});
    c.push_back({"3.7 failed authentication has no reason", "pass",
                 CBytes().Text("RFB 003.007\n").U8(1).U8(2).Raw(ch).U32(1).b,
                 CBytes().Text("RFB 003.007\n").U8(2).Raw(answer).b, kFailAuth, "", 2, "3.7"});
    c.push_back({"3.8 none still gets a security result", "",
                 CBytes().Text("RFB 003.008\n").U8(1).U8(1).U32(0).Raw(init).b, CBytes().Text("RFB 003.008\n").U8(1).b,
                 kFailNone, "", 1, "3.8"});
    // Type 19 is skipped because the session cannot use it, as the case with only 19 shows, and
    // type 2 is taken with the password.
    c.push_back({"3.8 VNC authentication chosen from 19 and 2", "pass",
                 CBytes().Text("RFB 003.008\n").U8(2).U8(19).U8(2).Raw(ch).U32(0).Raw(init).b,
                 CBytes().Text("RFB 003.008\n").U8(2).Raw(answer).b, kFailNone, "", 2, "3.8"});
    c.push_back({"3.8 with a password prefers authentication over none", "pass",
                 CBytes().Text("RFB 003.008\n").U8(2).U8(1).U8(2).Raw(ch).U32(0).Raw(init).b,
                 CBytes().Text("RFB 003.008\n").U8(2).Raw(answer).b, kFailNone, "", 2, "3.8"});
    // The choice depends on whether a password is set, not on the order of the list: type 1 is
    // taken even when 2 is listed first.
    c.push_back({"3.8 without a password takes none", "",
                 CBytes().Text("RFB 003.008\n").U8(2).U8(2).U8(1).U32(0).Raw(init).b,
                 CBytes().Text("RFB 003.008\n").U8(1).b, kFailNone, "", 1, "3.8"});
    c.push_back({"3.8 failed authentication with a reason", "pass",
                 CBytes().Text("RFB 003.008\n").U8(1).U8(2).Raw(ch).U32(1).U32(12).Text("bad password").b,
                 CBytes().Text("RFB 003.008\n").U8(2).Raw(answer).b, kFailAuth, "bad password", 2, "3.8"});
    c.push_back({"3.8 only type 19", "", CBytes().Text("RFB 003.008\n").U8(1).U8(19).b,
                 CBytes().Text("RFB 003.008\n").b, kFailUnsupportedSecurity, "", 0, "3.8"});
    c.push_back({"3.8 no types, with a reason", "", CBytes().Text("RFB 003.008\n").U8(0).U32(7).Text("go away").b,
                 CBytes().Text("RFB 003.008\n").b, kFailRefused, "go away", 0, "3.8"});
    c.push_back({"3.889 is answered as 3.8", "", CBytes().Text("RFB 003.889\n").U8(1).U8(1).U32(0).Raw(init).b,
                 CBytes().Text("RFB 003.008\n").U8(1).b, kFailNone, "", 1, "3.8"});
    c.push_back({"4.0 is answered as 3.8", "", CBytes().Text("RFB 004.000\n").U8(1).U8(1).U32(0).Raw(init).b,
                 CBytes().Text("RFB 003.008\n").U8(1).b, kFailNone, "", 1, "3.8"});
    // These fail before the client writes anything, so the expected output is empty and no version
    // is reported.
    c.push_back({"3.2 is refused", "", CBytes().Text("RFB 003.002\n").b, {}, kFailUnsupportedVersion, "", 0, ""});
    c.push_back({"not a version", "", CBytes().Text("SSH-2.0-xyz\n").b, {}, kFailProtocol, "", 0, ""});
    return c;
}

class RfbHandshake : public ::testing::TestWithParam<SHandshakeCase> {};

TEST_P(RfbHandshake, WholeAndByteByByte) {
    const SHandshakeCase& c = GetParam();
    // Each case runs twice, and both runs must reach the same verdict, output and events.
    for (int byByte = 0; byByte < 2; ++byByte) {
        SCOPED_TRACE(byByte ? "byte by byte" : "whole");
        SSessionConfig config;
        config.password = c.password;
        SSession s(config);
        if (byByte) {
            for (size_t i = 0; i < c.server.size(); ++i) {
                s.session.Feed(&c.server[i], 1);
                // Every byte but the last must leave the session waiting, so no verdict is reached
                // on a partial stream.
                if (i + 1 < c.server.size()) {
                    ASSERT_FALSE(s.session.HasFailed()) << "failed early at byte " << i;
                }
            }
        } else {
            s.Feed(c.server);
        }
        const std::vector<uint8_t> out = s.session.TakeOutput();
        const std::vector<SEvent> events = s.session.TakeEvents();
        EXPECT_EQ(s.session.VersionText(), c.version);
        EXPECT_EQ(s.session.SecurityType(), c.securityType);
        if (c.failure == kFailNone) {
            ASSERT_TRUE(s.session.IsConnected());
            // The output must be longer than the reply because ClientInit follows it, and the
            // first byte after the reply is the shared flag, 1 by default.
            ASSERT_GT(out.size(), c.reply.size());
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.reply.size()), c.reply);
            EXPECT_EQ(out[c.reply.size()], 1) << "ClientInit asks to share";
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events[0].kind, kEvConnected);
            EXPECT_EQ(events[0].width, 16);
            EXPECT_EQ(events[0].height, 8);
            EXPECT_EQ(std::string(events[0].bytes.begin(), events[0].bytes.end()), "desk");
        } else {
            EXPECT_EQ(out, c.reply);
            EXPECT_TRUE(s.session.HasFailed());
            EXPECT_EQ(s.session.Failure(), c.failure);
            // A failure yields exactly one event, carrying the failure and the server's reason.
            // The reason is empty where the protocol sends none, as in 3.3 and 3.7 authentication
            // failures.
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].kind, kEvFailed);
            EXPECT_EQ(events[0].failure, c.failure);
            EXPECT_EQ(std::string(events[0].bytes.begin(), events[0].bytes.end()), c.reason);
        }
        // With security type 2 the cipher is called exactly once, in the failing cases too, with
        // the derived key.
        if (c.securityType == 2) {
            ASSERT_EQ(s.des.keys.size(), 1u);
            EXPECT_EQ(s.des.keys[0], (std::vector<uint8_t>{0x0E, 0x86, 0xCE, 0xCE, 0, 0, 0, 0}))
                << "the key is the password's bytes bit-reversed, padded with zeros";
        }
    }
}

// Test names may hold only letters, digits and underscores, so every other character in a case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, RfbHandshake, ::testing::ValuesIn(HandshakeCases()),
                         [](const ::testing::TestParamInfo<SHandshakeCase>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(RfbSession, FirstRequestsAfterServerInitAtEachQuality) {
    struct SCase {
        int quality;
        std::vector<uint8_t> format;
        std::vector<int32_t> encodings;
    };
    const std::vector<uint8_t> rgb888 = {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0};
    const std::vector<uint8_t> rgb565 = {16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0, 0, 0, 0};
    // These six pseudo-encodings follow the real encodings at every quality.
    const std::vector<int32_t> pseudo = {-223, -308, -224, -239, -307, -258};
    std::vector<SCase> cases = {
        {0, rgb888, {16, 5, 1, 0}},
        {1, rgb565, {16, 7, 1, 0}},
        {2, rgb888, {7, 16, 1, 0, -30, -247}},
        {3, rgb888, {16, 5, 1, 0}},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.quality);
        c.encodings.insert(c.encodings.end(), pseudo.begin(), pseudo.end());
        SSessionConfig config;
        config.quality = c.quality;
        // With shared false, the ClientInit byte after the security choice is 0 rather than the
        // default 1.
        config.shared = false;
        SSession s(config);
        s.Feed(CBytes().Text("RFB 003.008\n").U8(1).U8(1).U32(0).Raw(ServerInit(640, 480, "x").b).b);
        CBytes want;
        want.Text("RFB 003.008\n").U8(1).U8(0); // version, security none, exclusive ClientInit
        // SetPixelFormat is type 0, three padding bytes, then the 16-byte format.
        want.U8(0).Zeros(3).Raw(c.format);
        // SetEncodings is type 2, a padding byte and the 16-bit count, then each encoding as a
        // signed 32-bit value.
        want.U8(2).U8(0).U16(static_cast<unsigned>(c.encodings.size()));
        for (int32_t e : c.encodings)
            want.S32(e);
        want.U8(3).U8(0).U16(0).U16(0).U16(640).U16(480); // a full, non-incremental request
        EXPECT_EQ(s.session.TakeOutput(), want.b);
        EXPECT_EQ(s.session.RequestedEncodings(), c.encodings);
    }
}

// The list is checked before any bytes are fed, so it is fixed when the session is built. Hextile,
// encoded as 5, replaces the level's encodings, and the pseudo-encodings stay.
TEST(RfbSession, ForcedEncodingReplacesTheLevelsEncodings) {
    SSessionConfig config;
    config.forceEncoding = kEncHextile;
    SSession s(config);
    EXPECT_EQ(s.session.RequestedEncodings(), (std::vector<int32_t>{5, -223, -308, -224, -239, -307, -258}));
}

// With no cipher, choosing type 2 cannot produce an answer, so the session fails with
// kFailPlatform instead of a protocol error.
TEST(RfbSession, AuthenticationWithoutACipherFailsCleanly) {
    SSessionConfig config;
    config.password = "x";
    CClientSession session(config, nullptr, nullptr);
    const std::vector<uint8_t> in = CBytes().Text("RFB 003.008\n").U8(1).U8(2).Raw(Challenge()).b;
    session.Feed(in.data(), in.size());
    EXPECT_EQ(session.Failure(), kFailPlatform);
}

// --- A running session

TEST(RfbSession, UpdateWithRectanglesThenAnIncrementalRequest) {
    SConnected s;
    CBytes u;
    // FramebufferUpdate is type 0, padding and a rectangle count of 2. Each rectangle gives x, y,
    // width, height and encoding.
    u.U8(0).U8(0).U16(2);
    u.Rect(0, 0, 2, 1, kEncRaw).Pix32(0xFF0000).Pix32(0x00FF00);
    // CopyRect copies a 2 x 1 block from (0,0), so the red and green just written at (0,0) and
    // (1,0) also land at (1,1) and (2,1).
    u.Rect(1, 1, 2, 1, kEncCopyRect).U16(0).U16(0);
    s.Feed(u.b);
    const CFramebuffer& fb = s.session.Framebuffer();
    EXPECT_EQ(fb.At(1, 1), 0xFF0000u);
    EXPECT_EQ(fb.At(2, 1), 0x00FF00u);
    const std::vector<SEvent> events = s.session.TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, kEvRectUpdated);
    EXPECT_EQ(events[1].kind, kEvRectUpdated);
    EXPECT_EQ(events[1].x, 1);
    EXPECT_EQ(events[1].width, 2);
    EXPECT_EQ(events[2].kind, kEvUpdateComplete);
    // Once the update completes, the session asks again, incrementally (flag 1), for the whole 16
    // x 8 desktop.
    EXPECT_EQ(s.session.TakeOutput(), CBytes().U8(3).U8(1).U16(0).U16(0).U16(16).U16(8).b);
    EXPECT_EQ(s.session.UpdatesCompleted(), 1u);
    // Raw is recorded as 0 and CopyRect as 1.
    EXPECT_EQ(s.session.SeenEncodings(), (std::vector<int32_t>{0, 1}));
}

TEST(RfbSession, ResizeKeepsTheOldContentAndAsksForAFullUpdate) {
    SConnected s;
    // Pixel (3,2) is painted before the resize so the test can check that the resize keeps it.
    s.Feed(CBytes().U8(0).U8(0).U16(1).Rect(3, 2, 1, 1, kEncRaw).Pix32(0x123456).b);
    s.session.TakeOutput();
    // ExtendedDesktopSize with one screen, then LastRect ends an update announced as 0xFFFF.
    CBytes u;
    // A count of 0xFFFF leaves the number of rectangles open, and the LastRect rectangle ends the
    // update.
    u.U8(0).U8(0).U16(0xFFFF);
    // The body is a screen count of 1 and padding, then one screen: id 1, position (0,0), size 32
    // x 4 and flags 0.
    u.Rect(0, 0, 32, 4, kEncExtendedDesktopSize).U8(1).Zeros(3).U32(1).U16(0).U16(0).U16(32).U16(4).U32(0);
    u.Rect(0, 0, 0, 0, kEncLastRect);
    s.Feed(u.b);
    const CFramebuffer& fb = s.session.Framebuffer();
    EXPECT_EQ(fb.width, 32);
    EXPECT_EQ(fb.height, 4);
    EXPECT_EQ(fb.At(3, 2), 0x123456u);
    // Area outside the old 16 x 8 starts at 0.
    EXPECT_EQ(fb.At(20, 0), 0u);
    EXPECT_TRUE(HasEvent(s.session.TakeEvents(), kEvDesktopResized));
    // After a resize the next request is non-incremental (flag 0) and covers the full new size.
    EXPECT_EQ(s.session.TakeOutput(), CBytes().U8(3).U8(0).U16(0).U16(0).U16(32).U16(4).b);

    // A refused layout change (status non-zero) changes nothing; plain DesktopSize does.
    s.Feed(CBytes().U8(0).U8(0).U16(1).Rect(1, 3, 64, 64, kEncExtendedDesktopSize).U8(0).Zeros(3).b);
    EXPECT_EQ(fb.width, 32);
    s.Feed(CBytes().U8(0).U8(0).U16(1).Rect(0, 0, 10, 10, kEncDesktopSize).b);
    EXPECT_EQ(s.session.Framebuffer().width, 10);
    EXPECT_FALSE(s.session.HasFailed());
}

TEST(RfbSession, CursorNameBellCutTextAndQemuKeys) {
    SConnected s;
    CBytes u;
    u.U8(0).U8(0).U16(3);
    // A 2 x 2 cursor, hotspot (1, 0); the mask hides the top-right pixel.
    u.Rect(1, 0, 2, 2, kEncCursor).Pix32(0xFF0000).Pix32(0x00FF00).Pix32(0x0000FF).Pix32(0xFFFFFF);
    u.U8(0x80).U8(0xC0);
    u.Rect(0, 0, 0, 0, kEncDesktopName).U32(5).Text("other");
    // This rectangle has no body; receiving it is what makes SupportsQemuKeys true.
    u.Rect(0, 0, 0, 0, kEncQemuExtendedKey);
    u.U8(2);                               // Bell
    u.U8(3).Zeros(3).U32(3).Text("abc");   // ServerCutText
    // The two entries of six bytes each are read past, and no event results.
    u.U8(1).U8(0).U16(0).U16(2).Zeros(12); // SetColourMapEntries, ignored
    s.Feed(u.b);
    ASSERT_FALSE(s.session.HasFailed());
    const SCursor& c = s.session.Cursor();
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.hotX, 1);
    // Masked-out pixels get alpha 0 and visible ones 0xFF, above their RGB value.
    EXPECT_EQ(c.argb, (std::vector<uint32_t>{0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF}));
    EXPECT_EQ(std::string(s.session.DesktopName().begin(), s.session.DesktopName().end()), "other");
    const std::vector<SEvent> events = s.session.TakeEvents();
    EXPECT_TRUE(HasEvent(events, kEvCursorChanged));
    EXPECT_TRUE(HasEvent(events, kEvNameChanged));
    EXPECT_TRUE(HasEvent(events, kEvBell));
    ASSERT_TRUE(HasEvent(events, kEvServerCutText));
    // The cut text came last in the stream, so its event is queued last.
    EXPECT_EQ(events.back().kind, kEvServerCutText);
    EXPECT_EQ(std::string(events.back().bytes.begin(), events.back().bytes.end()), "abc");
    EXPECT_TRUE(s.session.SupportsQemuKeys());
    s.session.TakeOutput();
    EXPECT_TRUE(s.session.QemuKeyEvent(0xff51, 0xcb, true));
    // The QEMU key message is type 255, subtype 0, the down flag as 16 bits, then keysym and
    // scancode.
    EXPECT_EQ(s.session.TakeOutput(), CBytes().U8(255).U8(0).U16(1).U32(0xff51).U32(0xcb).b);
}

TEST(RfbSession, InputMessages) {
    SConnected s;
    // Until the server has sent the QEMU rectangle, the call returns false and queues nothing, as
    // the expected output below shows.
    EXPECT_FALSE(s.session.QemuKeyEvent(0x61, 0x1e, true)) << "not confirmed by the server";
    EXPECT_TRUE(s.session.KeyEvent(0xff0d, true));
    // x 100 is clamped to 15 and y -5 to 0, the last column and first row of a 16 x 8 desktop.
    EXPECT_TRUE(s.session.PointerEvent(100, -5, 0x09)); // clamped into 16 x 8
    const uint8_t text[] = {'h', 0xE9};
    EXPECT_TRUE(s.session.ClientCutText(text, 2));
    EXPECT_TRUE(s.session.RequestUpdate(true));
    CBytes want;
    // KeyEvent is type 4, down flag 1, two padding bytes, then the keysym.
    want.U8(4).U8(1).U16(0).U32(0xff0d);
    want.U8(5).U8(0x09).U16(15).U16(0);
    // ClientCutText is type 6, three padding bytes and the length, then the bytes unchanged, 0xE9
    // included.
    want.U8(6).Zeros(3).U32(2).U8('h').U8(0xE9);
    want.U8(3).U8(1).U16(0).U16(0).U16(16).U16(8);
    EXPECT_EQ(s.session.TakeOutput(), want.b);

    // One byte over kMaxCutTextBytes is refused before anything is queued.
    std::vector<uint8_t> tooLong(kMaxCutTextBytes + 1, 'a');
    EXPECT_FALSE(s.session.ClientCutText(tooLong.data(), tooLong.size()));

    SSessionConfig viewOnly;
    viewOnly.viewOnly = true;
    // View-only refuses every input call and queues no output, even though the handshake
    // completed.
    SConnected v(viewOnly);
    EXPECT_FALSE(v.session.KeyEvent(0x61, true));
    EXPECT_FALSE(v.session.PointerEvent(1, 1, 1));
    EXPECT_FALSE(v.session.ClientCutText(text, 2));
    EXPECT_TRUE(v.session.TakeOutput().empty());

    SSession before;
    EXPECT_FALSE(before.session.KeyEvent(0x61, true)) << "nothing before ServerInit";
}

// --- Hostile input

TEST(RfbSession, HostileStreamsEndInAProtocolError) {
    struct SCase {
        const char* name;
        std::vector<uint8_t> afterInit; // empty: the whole stream is in `full`
        std::vector<uint8_t> full;
    };
    CDeflater z;
    // Each case must end in kFailProtocol. The bytes either follow a finished handshake or form a
    // whole stream from the version on.
    const std::vector<SCase> cases = {
        {"name length 0xFFFFFFFF",
         {},
         CBytes().Text("RFB 003.008\n").U8(1).U8(1).U32(0).U16(16).U16(8).Zeros(16).U32(0xFFFFFFFF).b},
        {"desktop beyond the limit at init",
         {},
         CBytes().Text("RFB 003.008\n").U8(1).U8(1).U32(0).U16(16385).U16(8).Zeros(16).U32(0).b},
        {"reason beyond the limit", {}, CBytes().Text("RFB 003.008\n").U8(0).U32(0x7FFFFFFF).b},
        {"rectangle outside the framebuffer", CBytes().U8(0).U8(0).U16(1).Rect(15, 0, 2, 1, kEncRaw).b, {}},
        {"rectangle far outside", CBytes().U8(0).U8(0).U16(1).Rect(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, kEncRaw).b, {}},
        {"zlib that does not inflate",
         CBytes().U8(0).U8(0).U16(1).Rect(0, 0, 2, 2, kEncZrle).U32(4).U32(0xDEADBEEF).b,
         {}},
        {"unknown encoding", CBytes().U8(0).U8(0).U16(1).Rect(0, 0, 1, 1, 99).b, {}},
        {"unknown message type", CBytes().U8(77).b, {}},
        {"colour map beyond 256 entries", CBytes().U8(1).U8(0).U16(0).U16(257).b, {}},
        {"DesktopSize beyond the limit", CBytes().U8(0).U8(0).U16(1).Rect(0, 0, 16385, 1, kEncDesktopSize).b, {}},
        {"cut text beyond 1 MB", CBytes().U8(3).Zeros(3).U32(kMaxCutTextBytes + 1).b, {}},
        {"cursor beyond the limit", CBytes().U8(0).U8(0).U16(1).Rect(0, 0, 1025, 1, kEncCursor).b, {}},
        {"desktop name beyond the limit",
         CBytes().U8(0).U8(0).U16(1).Rect(0, 0, 0, 0, kEncDesktopName).U32(kMaxNameBytes + 1).b,
         {}},
        {"hextile subrect outside its tile",
         CBytes()
             .U8(0)
             .U8(0)
             .U16(1)
             .Rect(0, 0, 4, 4, kEncHextile)
             .U8(2 | 8 | 16)
             .Pix32(0)
             .U8(1)
             .Pix32(0)
             .U8(0x33)
             .U8(0x11)
             .b,
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SConnected s;
        if (c.full.empty()) {
            s.Feed(c.afterInit);
        } else {
            // A whole-stream case must start before any handshake, so it uses a fresh session and
            // checks only the failure.
            SSession fresh;
            fresh.Feed(c.full);
            EXPECT_EQ(fresh.session.Failure(), kFailProtocol);
            continue;
        }
        EXPECT_EQ(s.session.Failure(), kFailProtocol);
        const std::vector<SEvent> events = s.session.TakeEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, kEvFailed);
        // Feed reports 0 bytes taken, because a failed session consumes nothing further.
        EXPECT_EQ(s.session.Feed(c.afterInit.data(), 1), 0u) << "a failed session takes nothing more";
    }
}

// Together with the case one byte over in the hostile-stream test, this makes the cut-text limit
// inclusive.
TEST(RfbSession, CutTextOfExactlyOneMegabyteIsAccepted) {
    SConnected s;
    s.Feed(CBytes().U8(3).Zeros(3).U32(kMaxCutTextBytes).Zeros(kMaxCutTextBytes).b);
    EXPECT_FALSE(s.session.HasFailed());
    EXPECT_TRUE(HasEvent(s.session.TakeEvents(), kEvServerCutText));
}

// Close without an argument reports kFailServerClosed. The second Close, with another failure,
// adds no event, and input is refused afterwards.
TEST(RfbSession, CloseByTheDriverReportsOnce) {
    SConnected s;
    s.session.Close();
    s.session.Close(kFailProtocol);
    const std::vector<SEvent> events = s.session.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].failure, kFailServerClosed);
    EXPECT_FALSE(s.session.KeyEvent(0x61, true));
}

namespace {

// A full session: handshake and one update in every encoding and pseudo-encoding.
std::vector<uint8_t> RichStream() {
    // After type 2 authentication, the update announces ten rectangles: Raw, CopyRect, RRE,
    // Hextile, ZRLE, Tight, cursor, name, QEMU key and DesktopSize. A Bell and the cut text "hi"
    // follow it.
    CBytes b;
    b.Text("RFB 003.008\n").U8(2).U8(1).U8(2).Raw(Challenge()).U32(0).Raw(ServerInit(40, 30, "rich").b);
    b.U8(0).U8(0).U16(10);
    b.Rect(0, 0, 3, 2, kEncRaw);
    for (int i = 0; i < 6; ++i)
        b.Pix32(0x010101u * static_cast<uint32_t>(i * 40));
    b.Rect(10, 10, 3, 2, kEncCopyRect).U16(0).U16(0);
    // RRE has one subrectangle on a 0x111111 background: a 0x222222 square of 2 x 2 at (1,1).
    b.Rect(5, 5, 4, 4, kEncRre).U32(1).Pix32(0x111111).Pix32(0x222222).U16(1).U16(1).U16(2).U16(2);
    // 20 x 18 splits into 16 x 16 tiles as two columns by two rows. The four tiles measure 16 x
    // 16, 4 x 16, 16 x 2 and 4 x 2.
    b.Rect(0, 12, 20, 18, kEncHextile);
    // Tile one's flags mean background, any subrects and coloured subrects, so its single subrect
    // carries its own colour. 0x12 places it at (1,2), and 0x21 sizes it 3 x 2, as sizes are
    // stored minus one.
    b.U8(2 | 8 | 16).Pix32(0x333333).U8(1).Pix32(0x444444).U8(0x12).U8(0x21);
    // Tile two is raw, so its 4 x 16 = 64 pixels follow.
    b.U8(1);
    for (int i = 0; i < 4 * 16; ++i)
        b.Pix32(static_cast<uint32_t>(i) * 0x030201u);
    // Tile three sets only a new background, which fills its 16 x 2 area. Tile four's zero flags
    // reuse that background.
    b.U8(2).Pix32(0x555555);
    b.U8(0);
    CDeflater z;
    // A 7 x 4 rectangle is a single ZRLE tile. 130 is 128 plus a palette of two, so runs follow.
    // 0x80 with length byte 20 gives index 0 for 21 pixels, 1 gives one pixel, and 0x81 with 5
    // gives index 1 for 6 pixels: 21 + 1 + 6 = 28.
    const std::vector<uint8_t> zr =
        z.Block(CBytes().U8(130).Cpix(0x660000).Cpix(0x006600).U8(0x80).U8(20).U8(1).U8(0x81).U8(5).b);
    b.Rect(20, 0, 7, 4, kEncZrle).U32(static_cast<uint32_t>(zr.size())).Raw(zr);
    CDeflater t;
    const std::vector<uint8_t> tz = t.Block(CBytes().Tpix(1).Tpix(2).Tpix(3).Tpix(4).Tpix(5).Tpix(6).b);
    // Control 0x01 resets zlib stream 0, and with the upper bits zero it picks basic compression
    // without a filter. Six 3-byte pixels make 18 bytes, at least 12, so they arrive deflated
    // behind a compact length.
    b.Rect(30, 20, 3, 2, kEncTight).U8(0x01).Compact(static_cast<uint32_t>(tz.size())).Raw(tz);
    // The 2 x 1 cursor's mask 0x40 keeps only the right pixel.
    b.Rect(2, 2, 2, 1, kEncCursor).Pix32(0xABCDEF).Pix32(0x123456).U8(0x40);
    b.Rect(0, 0, 0, 0, kEncDesktopName).U32(3).Text("new");
    b.Rect(0, 0, 0, 0, kEncQemuExtendedKey);
    // DesktopSize grows the framebuffer to 48 x 30, the width the next test checks.
    b.Rect(0, 0, 48, 30, kEncDesktopSize);
    b.U8(2).U8(3).Zeros(3).U32(2).Text("hi");
    return b.b;
}

} // namespace

TEST(RfbSession, TruncatedAnywhereIsOnlyEverMore) {
    const std::vector<uint8_t> stream = RichStream();
    SSessionConfig config;
    config.password = "pass";
    SSession whole(config);
    whole.Feed(stream);
    ASSERT_FALSE(whole.session.HasFailed()) << whole.session.Failure();
    ASSERT_EQ(whole.session.UpdatesCompleted(), 1u);
    SSession pieces(config);
    pieces.FeedByteByByte(stream);
    ASSERT_FALSE(pieces.session.HasFailed());
    // Output and every pixel must match between whole and byte-by-byte feeding, so no split point
    // loses or repeats state.
    EXPECT_EQ(pieces.session.TakeOutput(), whole.session.TakeOutput());
    const CFramebuffer& a = whole.session.Framebuffer();
    const CFramebuffer& b = pieces.session.Framebuffer();
    ASSERT_EQ(a.width, 48);
    ASSERT_EQ(b.width, 48);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
    // Every byte fed is counted, including those that arrived one per call.
    EXPECT_EQ(pieces.session.BytesReceived(), stream.size());
    EXPECT_EQ(pieces.session.TakeEvents().size(), whole.session.TakeEvents().size());
}

TEST(RfbSession, MutatedAndRandomStreamsFailCleanlyOrWait) {
    const std::vector<uint8_t> stream = RichStream();
    // A fixed seed makes each of the 3000 mutated streams the same on every run.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> byte(0, 255);
    SSessionConfig config;
    config.password = "pass";
    // Mutations can ask for huge desktops, and this limit makes the session refuse anything over
    // 256 on a side.
    config.maxDesktopSide = 256; // keep generated desktops small
    for (int iter = 0; iter < 3000; ++iter) {
        std::vector<uint8_t> s = stream;
        // Each stream gets between one and eight edits, cycling with the iteration. The position
        // is drawn afresh each time, and insertions grow the stream.
        const int edits = 1 + iter % 8;
        for (int e = 0; e < edits; ++e) {
            const size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
            switch (rng() % 4) {
            case 0:
                s[at] = static_cast<uint8_t>(byte(rng));
                break;
            case 1:
                s[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 2:
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(byte(rng)));
                break;
            default:
                s[at] = (rng() % 2) ? 0xFF : 0x00;
                break;
            }
        }
        // Every tenth iteration keeps at most the first 80 bytes and then appends 200 random ones.
        if (iter % 10 == 0) { // random bytes after a good handshake
            s.resize(std::min<size_t>(s.size(), 80));
            for (int i = 0; i < 200; ++i)
                s.push_back(static_cast<uint8_t>(byte(rng)));
        }
        SSession x(config);
        size_t pos = 0;
        while (pos < s.size()) {
            // Chunks of 1 to 64 bytes place the split points at random.
            const size_t n = std::min<size_t>(s.size() - pos, 1 + rng() % 64);
            x.session.Feed(s.data() + pos, n);
            pos += n;
        }
        const EFailure f = x.session.Failure();
        // Running out of input (kFailNone) and the protocol-level failures listed are the only
        // allowed outcomes; kFailPlatform or kFailServerClosed here fails the test.
        ASSERT_TRUE(f == kFailNone || f == kFailProtocol || f == kFailAuth || f == kFailRefused ||
                    f == kFailUnsupportedSecurity || f == kFailUnsupportedVersion)
            << "iteration " << iter << " failure " << f;
        const CFramebuffer& fb = x.session.Framebuffer();
        // Whatever size a mutated stream asks for, the framebuffer never exceeds the configured
        // 256 on either side.
        ASSERT_LE(fb.width, 256);
        ASSERT_LE(fb.height, 256);
    }
}
