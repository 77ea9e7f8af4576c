/*
 * Runs the client side of an RFB session as a state machine that never touches a socket. Feed
 * appends the received bytes to a buffer and calls Step again and again. Step sends the bytes to
 * the handler of the current state, and each handler reads one whole message through a CByteReader
 * over the unconsumed bytes. A handler returns kStepMore to wait for more input, kStepDone once
 * the message is consumed, or kStepFailed. Replies pile up in out and notifications in events, and
 * the caller drains them with TakeOutput and TakeEvents. The handshake runs from the version
 * through security, ServerInit and normal messages, and Fail makes the failed state final.
 */
#include "rfb/ClientSession.h"

#include <algorithm>
#include <new>
#include <set>

#include "rfb/ByteReader.h"
#include "rfb/Limits.h"
#include "rfb/Quality.h"
#include "rfb/RectDecoder.h"

namespace nxrfb {

namespace {

// The states follow the handshake in order. Once kStFailed is reached, Feed ignores input and Step
// returns kStepFailed.
enum EState {
    kStVersion,
    kStSecurityTypes, // 3.7 and 3.8: the server lists its types
    kStSecurity33,    // 3.3: the server names one type
    kStChallenge,
    kStSecurityResult,
    kStServerInit,
    kStNormal,
    kStFailed,
};

// kStepDone means the message was consumed. kStepMore means the message is incomplete. kStepFailed
// means the session has failed.
enum EStep { kStepDone, kStepMore, kStepFailed };

enum : uint8_t {
    kSecInvalid = 0,
    kSecNone = 1,
    kSecVncAuth = 2,
};

// Mirrors the bit order of a byte: 0x01 becomes 0x80, and 'a' (0x61) becomes 0x86. Challenge
// applies it to each password byte before the DES key is used.
uint8_t ReverseBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            r |= static_cast<uint8_t>(0x80 >> i);
    return r;
}

// Every one of the n bytes must be an ASCII digit, so "003" gives 3 and "0a3" fails. On failure,
// value holds only the digits read so far.
bool Digits(const uint8_t* p, int n, int& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

} // namespace

struct CClientSession::SImpl {
    SSessionConfig config;
    // May be null, in which case Challenge fails with kFailPlatform.
    IDesCipher* des;
    EState state = kStVersion;
    // Stays 0 until the version is answered, then holds 3, 7 or 8; VersionText treats 0 as no
    // version.
    int minor = 0;
    int securityType = 0;
    EFailure failure = kFailNone;
    std::vector<uint8_t> failureText;

    std::vector<uint8_t> in;
    // Bytes of in before inPos are consumed. Feed discards them or moves the rest to the front.
    size_t inPos = 0;
    std::vector<uint8_t> out;
    std::vector<SEvent> events;

    // Holds the pixels that fb.pixels points at. Resize replaces this vector and repoints fb.
    std::vector<uint32_t> fbMemory;
    CFramebuffer fb;
    SCursor cursor;
    std::vector<uint8_t> name;
    SPixelFormat serverFormat;
    SQualityProfile profile;
    CPixelConverter converter;
    // Records every encoding number that appeared in a rectangle header, pseudo-encodings
    // included.
    std::set<int32_t> seen;
    bool qemuKeys = false;
    uint64_t bytesReceived = 0;
    uint64_t updates = 0;

    // The update being received.
    bool inUpdate = false;
    uint32_t rectsLeft = 0;
    // True once a rectangle's header is consumed while its data is still being decoded.
    bool inRect = false;
    SRect rect;
    // Set when an update changed the desktop size, so the automatic request after that update is
    // non-incremental.
    bool resized = false;
    CRectDecoder decoder;

    // The converter uses the format of the quality profile, and ServerInit sends that same format
    // to the server. Pixels therefore arrive in the format the converter expects.
    SImpl(const SSessionConfig& c, IDesCipher* d, IJpegDecoder* jpeg)
        : config(c), des(d), profile(QualityProfile(c.quality, c.forceEncoding)), converter(profile.format) {
        decoder.SetJpegDecoder(jpeg);
    }

    // Only the first call takes effect: later calls keep the first reason and text and queue no
    // second kEvFailed event.
    EStep Fail(EFailure why, std::vector<uint8_t> text = {}) {
        if (state == kStFailed)
            return kStepFailed;
        state = kStFailed;
        failure = why;
        failureText = std::move(text);
        SEvent e;
        e.kind = kEvFailed;
        e.failure = why;
        e.bytes = failureText;
        events.push_back(std::move(e));
        return kStepFailed;
    }

    void Event(EEventKind kind, int x = 0, int y = 0, int w = 0, int h = 0) {
        SEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.width = w;
        e.height = h;
        events.push_back(std::move(e));
    }

    // The configured limit applies only when it is positive and below kMaxDesktopSide. A value of
    // 0, or a larger one, gives kMaxDesktopSide.
    int MaxSide() const {
        return config.maxDesktopSide > 0 && config.maxDesktopSide < kMaxDesktopSide ? config.maxDesktopSide
                                                                                    : kMaxDesktopSide;
    }

    // Sends message type 3 with the incremental flag, asking for a region from 0,0 that covers the
    // whole current framebuffer.
    void SendRequest(bool incremental) {
        CByteWriter w(out);
        w.U8(3);
        w.U8(incremental ? 1 : 0);
        w.U16(0);
        w.U16(0);
        w.U16(static_cast<uint16_t>(fb.width));
        w.U16(static_cast<uint16_t>(fb.height));
    }

    // ClientInit is a single shared-flag byte, after which the session waits for ServerInit.
    void SendClientInit() {
        out.push_back(config.shared ? 1 : 0);
        state = kStServerInit;
    }

    // Reads a length-prefixed text of at most limit bytes. kStepMore rewinds nothing: callers
    // rewind to the start of their message.
    EStep ReadText(CByteReader& r, uint32_t limit, std::vector<uint8_t>& text) {
        uint32_t len;
        if (!r.U32(len))
            return kStepMore;
        // The length is checked before its bytes are awaited, so an oversized length fails at once
        // rather than waiting for data.
        if (len > limit)
            return Fail(kFailProtocol);
        const uint8_t* p;
        if (!r.Bytes(len, p))
            return kStepMore;
        text.assign(p, p + len);
        return kStepDone;
    }

    // Keeps the overlapping top-left area and zeroes the rest. Going from 800x600 to 1024x768
    // copies 800x600 pixels. An allocation failure throws bad_alloc, which Feed catches.
    bool Resize(int w, int h) {
        std::vector<uint32_t> memory(static_cast<size_t>(w) * h, 0);
        const int cw = std::min(w, fb.width), ch = std::min(h, fb.height);
        for (int y = 0; y < ch; ++y)
            std::copy(fb.Row(y), fb.Row(y) + cw, memory.data() + static_cast<size_t>(y) * w);
        fbMemory.swap(memory);
        fb.width = w;
        fb.height = h;
        fb.stride = w;
        fb.pixels = fbMemory.data();
        return true;
    }

    EStep Step(CByteReader& r);
    EStep Version(CByteReader& r);
    EStep SecurityTypes(CByteReader& r);
    EStep Security33(CByteReader& r);
    EStep Challenge(CByteReader& r);
    EStep SecurityResult(CByteReader& r);
    EStep ServerInit(CByteReader& r);
    EStep Normal(CByteReader& r);
    EStep UpdateRect(CByteReader& r);
    EStep PseudoRect(CByteReader& r, int32_t encoding);
    void EndUpdate();
};

EStep CClientSession::SImpl::Step(CByteReader& r) {
    switch (state) {
    case kStVersion:
        return Version(r);
    case kStSecurityTypes:
        return SecurityTypes(r);
    case kStSecurity33:
        return Security33(r);
    case kStChallenge:
        return Challenge(r);
    case kStSecurityResult:
        return SecurityResult(r);
    case kStServerInit:
        return ServerInit(r);
    case kStNormal:
        // During an update the next bytes belong to a rectangle, not to a new message type.
        return inUpdate ? UpdateRect(r) : Normal(r);
    default:
        return kStepFailed;
    }
}

EStep CClientSession::SImpl::Version(CByteReader& r) {
    const uint8_t* p;
    if (!r.Bytes(12, p))
        return kStepMore;
    int major, minorWire;
    // The 12 bytes must read "RFB xxx.yyy\n" with three digits on each side of the dot.
    if (p[0] != 'R' || p[1] != 'F' || p[2] != 'B' || p[3] != ' ' || p[7] != '.' || p[11] != '\n' ||
        !Digits(p + 4, 3, major) || !Digits(p + 8, 3, minorWire))
        return Fail(kFailProtocol);
    if (major < 3 || (major == 3 && minorWire < 3))
        return Fail(kFailUnsupportedVersion);
    // 3.4 to 3.6 are read as 3.3; anything from 3.8 on (3.889 included) is answered with 3.8.
    minor = major > 3 || minorWire >= 8 ? 8 : minorWire == 7 ? 7 : 3;
    // For example, minor 7 produces "RFB 003.007\n".
    const char reply[] = {'R', 'F', 'B', ' ', '0', '0', '3', '.', '0', '0', static_cast<char>('0' + minor), '\n'};
    out.insert(out.end(), reply, reply + 12);
    // In version 3.3 the server names the security type itself instead of listing types.
    state = minor == 3 ? kStSecurity33 : kStSecurityTypes;
    return kStepDone;
}

EStep CClientSession::SImpl::SecurityTypes(CByteReader& r) {
    uint8_t count;
    if (!r.U8(count))
        return kStepMore;
    // A count of 0 is a refusal followed by a reason text.
    if (count == 0) {
        std::vector<uint8_t> reason;
        const EStep s = ReadText(r, kMaxReasonBytes, reason);
        return s == kStepDone ? Fail(kFailRefused, std::move(reason)) : s;
    }
    const uint8_t* types;
    if (!r.Bytes(count, types))
        return kStepMore;
    bool none = false, vnc = false;
    for (int i = 0; i < count; ++i) {
        none |= types[i] == kSecNone;
        vnc |= types[i] == kSecVncAuth;
    }
    uint8_t choice;
    // VNC authentication is chosen when a password is set or None is not offered. An offer of
    // {1,2} with an empty password picks None; an offer of {2} picks VNC authentication with an
    // all-zero key.
    if (vnc && (!config.password.empty() || !none))
        choice = kSecVncAuth;
    else if (none)
        choice = kSecNone;
    else
        return Fail(kFailUnsupportedSecurity);
    securityType = choice;
    out.push_back(choice);
    // After None, only 3.8 waits for a SecurityResult; 3.7 goes straight to ClientInit.
    if (choice == kSecVncAuth)
        state = kStChallenge;
    else if (minor >= 8)
        state = kStSecurityResult;
    else
        SendClientInit();
    return kStepDone;
}

EStep CClientSession::SImpl::Security33(CByteReader& r) {
    uint32_t type;
    if (!r.U32(type))
        return kStepMore;
    if (type == kSecInvalid) {
        std::vector<uint8_t> reason;
        const EStep s = ReadText(r, kMaxReasonBytes, reason);
        return s == kStepDone ? Fail(kFailRefused, std::move(reason)) : s;
    }
    if (type == kSecNone) {
        securityType = kSecNone;
        SendClientInit();
    } else if (type == kSecVncAuth) {
        securityType = kSecVncAuth;
        state = kStChallenge;
    } else {
        return Fail(kFailUnsupportedSecurity);
    }
    return kStepDone;
}

EStep CClientSession::SImpl::Challenge(CByteReader& r) {
    uint8_t block[16];
    if (!r.Copy(16, block))
        return kStepMore;
    // Only the first eight password bytes are used, each bit-reversed. Shorter passwords leave the
    // remaining key bytes zero.
    uint8_t key[8] = {};
    for (size_t i = 0; i < 8 && i < config.password.size(); ++i)
        key[i] = ReverseBits(static_cast<uint8_t>(config.password[i]));
    // The 16-byte challenge goes to the cipher with that key, and the block it leaves is sent
    // back.
    if (!des || !des->EncryptEcb(key, block))
        return Fail(kFailPlatform);
    out.insert(out.end(), block, block + 16);
    state = kStSecurityResult;
    return kStepDone;
}

EStep CClientSession::SImpl::SecurityResult(CByteReader& r) {
    uint32_t result;
    if (!r.U32(result))
        return kStepMore;
    // A result of 0 means success, and ClientInit follows.
    if (result == 0) {
        SendClientInit();
        return kStepDone;
    }
    std::vector<uint8_t> reason;
    // Only 3.8 sends a reason after a failed result; for older versions the failure text stays
    // empty.
    if (minor >= 8) {
        const EStep s = ReadText(r, kMaxReasonBytes, reason);
        if (s != kStepDone)
            return s;
    }
    return Fail(kFailAuth, std::move(reason));
}

EStep CClientSession::SImpl::ServerInit(CByteReader& r) {
    uint16_t w, h;
    uint8_t format[16];
    if (!r.U16(w) || !r.U16(h) || !r.Copy(16, format))
        return kStepMore;
    // The size is checked before the name is awaited, so an oversized desktop fails without
    // allocating a framebuffer.
    if (w > MaxSide() || h > MaxSide())
        return Fail(kFailProtocol);
    std::vector<uint8_t> text;
    const EStep s = ReadText(r, kMaxNameBytes, text);
    if (s != kStepDone)
        return s;
    // Nothing is stored before the whole message is present, so a kStepMore return leaves the
    // session unchanged.
    serverFormat = SPixelFormat::Decode(format);
    name = std::move(text);
    Resize(w, h);
    state = kStNormal;
    SEvent e;
    e.kind = kEvConnected;
    e.width = w;
    e.height = h;
    e.bytes = name;
    events.push_back(std::move(e));

    // Sends SetPixelFormat (type 0, three padding bytes, the 16-byte format), then SetEncodings
    // (type 2, one padding byte, the count, each encoding as a signed 32-bit value), then a full
    // non-incremental update request.
    CByteWriter wr(out);
    wr.U8(0);
    wr.Zeros(3);
    uint8_t pf[16];
    profile.format.Encode(pf);
    wr.Bytes(pf, 16);
    wr.U8(2);
    wr.U8(0);
    wr.U16(static_cast<uint16_t>(profile.encodings.size()));
    for (int32_t enc : profile.encodings)
        wr.S32(enc);
    SendRequest(false);
    return kStepDone;
}

EStep CClientSession::SImpl::Normal(CByteReader& r) {
    uint8_t type;
    if (!r.U8(type))
        return kStepMore;
    switch (type) {
    case 0: { // FramebufferUpdate
        uint16_t count;
        // One padding byte comes before the rectangle count.
        if (!r.Skip(1) || !r.U16(count))
            return kStepMore;
        inUpdate = true;
        rectsLeft = count;
        resized = false;
        // An update with no rectangles completes at once.
        if (count == 0)
            EndUpdate();
        return kStepDone;
    }
    case 1: { // SetColourMapEntries: we always ask for true colour, so skip the entries
        uint16_t first, count;
        if (!r.Skip(1) || !r.U16(first) || !r.U16(count))
            return kStepMore;
        // The count is capped before the skip, so the skipped length, six bytes per entry, stays
        // bounded.
        if (count > kMaxColourMapEntries)
            return Fail(kFailProtocol);
        if (!r.Skip(static_cast<size_t>(count) * 6))
            return kStepMore;
        return kStepDone;
    }
    case 2:
        Event(kEvBell);
        return kStepDone;
    // ServerCutText has three padding bytes, then a length-prefixed text.
    case 3: {
        std::vector<uint8_t> text;
        if (!r.Skip(3))
            return kStepMore;
        const EStep s = ReadText(r, kMaxCutTextBytes, text);
        if (s != kStepDone)
            return s;
        SEvent e;
        e.kind = kEvServerCutText;
        e.bytes = std::move(text);
        events.push_back(std::move(e));
        return kStepDone;
    }
    default:
        // The length of an unknown message type cannot be known, so the session fails.
        return Fail(kFailProtocol);
    }
}

// After a size change the automatic request is non-incremental, so the whole new desktop is sent.
void CClientSession::SImpl::EndUpdate() {
    inUpdate = false;
    inRect = false;
    rectsLeft = 0;
    ++updates;
    Event(kEvUpdateComplete);
    if (config.autoRequest)
        SendRequest(!resized);
}

EStep CClientSession::SImpl::UpdateRect(CByteReader& r) {
    if (!inRect) {
        uint16_t x, y, w, h;
        int32_t encoding;
        // The rectangle header is 12 bytes: x, y, width, height and a signed encoding.
        if (!r.U16(x) || !r.U16(y) || !r.U16(w) || !r.U16(h) || !r.S32(encoding))
            return kStepMore;
        // The encoding is recorded even when the rectangle later fails.
        seen.insert(encoding);
        rect.x = x;
        rect.y = y;
        rect.w = w;
        rect.h = h;
        if (!CRectDecoder::Handles(encoding)) {
            const EStep s = PseudoRect(r, encoding);
            // LastRect's EndUpdate clears inUpdate. The check then skips the decrement, so
            // rectsLeft is not counted down again after the update has ended.
            if (s == kStepDone && inUpdate && --rectsLeft == 0)
                EndUpdate();
            return s;
        }
        if (!decoder.Begin(encoding, rect, fb))
            return Fail(kFailProtocol);
        inRect = true;
        return kStepDone; // the header is consumed; the data comes next
    }
    // On More the decoder keeps the work it has finished, and Feed advances inPos because inRect
    // is set.
    switch (decoder.Step(r, converter, fb)) {
    case EDecode::More:
        return kStepMore;
    case EDecode::Error:
        return Fail(kFailProtocol);
    case EDecode::Done:
        break;
    }
    // inRect is cleared first, so EndUpdate and the next header start clean.
    inRect = false;
    Event(kEvRectUpdated, rect.x, rect.y, rect.w, rect.h);
    if (--rectsLeft == 0)
        EndUpdate();
    return kStepDone;
}

EStep CClientSession::SImpl::PseudoRect(CByteReader& r, int32_t encoding) {
    switch (encoding) {
    // LastRect ends the update whatever the announced rectangle count.
    case kEncLastRect:
        EndUpdate();
        return kStepDone;
    case kEncDesktopSize:
    case kEncExtendedDesktopSize: {
        bool apply = true;
        if (encoding == kEncExtendedDesktopSize) {
            uint8_t screens;
            // The data is one screen-count byte, three padding bytes and 16 bytes per screen: two
            // screens take 1 + 3 + 32 = 36 bytes.
            if (!r.U8(screens) || !r.Skip(3 + static_cast<size_t>(screens) * 16))
                return kStepMore;
            apply = rect.y == 0; // a non-zero status answers a layout request: nothing changed
        }
        if (!apply)
            return kStepDone;
        if (rect.w > MaxSide() || rect.h > MaxSide())
            return Fail(kFailProtocol);
        // Only a real change in size reallocates and raises kEvDesktopResized; the same size does
        // nothing.
        if (rect.w != fb.width || rect.h != fb.height) {
            Resize(rect.w, rect.h);
            resized = true;
            Event(kEvDesktopResized, 0, 0, rect.w, rect.h);
        }
        return kStepDone;
    }
    case kEncCursor: {
        // The side is capped before the data lengths below are computed from it.
        if (rect.w > kMaxCursorSide || rect.h > kMaxCursorSide)
            return Fail(kFailProtocol);
        const size_t bpp = converter.BytesPerPixel();
        const size_t area = static_cast<size_t>(rect.w) * rect.h;
        // Mask rows are rounded up to whole bytes. A 10x4 cursor at 4 bytes per pixel needs 160
        // pixel bytes and 4 rows of 2 mask bytes.
        const size_t maskRow = (static_cast<size_t>(rect.w) + 7) / 8;
        const uint8_t *pixels, *mask;
        if (!r.Bytes(area * bpp, pixels) || !r.Bytes(maskRow * rect.h, mask))
            return kStepMore;
        cursor.width = rect.w;
        cursor.height = rect.h;
        // The rectangle's x and y carry the hotspot.
        cursor.hotX = rect.x;
        cursor.hotY = rect.y;
        cursor.argb.resize(area);
        for (int y = 0; y < rect.h; ++y)
            for (int x = 0; x < rect.w; ++x) {
                const size_t i = static_cast<size_t>(y) * rect.w + x;
                // The most significant bit of each mask byte comes first: x = 0 tests 0x80, and x
                // = 9 tests 0x40 of the row's second byte.
                const bool opaque = mask[y * maskRow + x / 8] & (0x80 >> (x % 8));
                // An opaque pixel gets alpha 0xFF ORed in; a transparent one gets no alpha bits
                // added.
                cursor.argb[i] = converter.Convert(pixels + i * bpp) | (opaque ? 0xFF000000u : 0);
            }
        Event(kEvCursorChanged, rect.x, rect.y, rect.w, rect.h);
        return kStepDone;
    }
    case kEncDesktopName: {
        std::vector<uint8_t> text;
        const EStep s = ReadText(r, kMaxNameBytes, text);
        if (s != kStepDone)
            return s;
        name = std::move(text);
        SEvent e;
        e.kind = kEvNameChanged;
        e.bytes = name;
        events.push_back(std::move(e));
        return kStepDone;
    }
    // Carries no data; it only allows QemuKeyEvent from now on.
    case kEncQemuExtendedKey:
        qemuKeys = true;
        return kStepDone;
    default:
        // An unknown pseudo-encoding has no known length, so the session fails.
        return Fail(kFailProtocol);
    }
}

CClientSession::CClientSession(const SSessionConfig& config, IDesCipher* des, IJpegDecoder* jpeg)
    : m_impl(new SImpl(config, des, jpeg)) {}

CClientSession::~CClientSession() = default;

// Returns 0 only when the session had already failed; otherwise every byte is taken into the
// buffer and len is returned.
size_t CClientSession::Feed(const uint8_t* data, size_t len) {
    if (m_impl->state == kStFailed)
        return 0;
    try {
        m_impl->in.insert(m_impl->in.end(), data, data + len);
        m_impl->bytesReceived += len;
        for (;;) {
            // Each step gets a fresh reader at the first unconsumed byte, so Position() is what
            // that step consumed.
            CByteReader r(m_impl->in.data() + m_impl->inPos, m_impl->in.size() - m_impl->inPos);
            const EStep s = m_impl->Step(r);
            if (s == kStepFailed)
                break;
            // Decoders keep what they finished even when they ask for more; everything else
            // consumes whole messages only.
            if (s == kStepDone || (m_impl->inRect && s == kStepMore))
                m_impl->inPos += r.Position();
            // Outside a rectangle, a kStepMore discards the partial read, and the whole message is
            // read again on the next Feed.
            if (s == kStepMore)
                break;
        }
    } catch (const std::bad_alloc&) {
        m_impl->Fail(kFailPlatform);
    }
    if (m_impl->state == kStFailed) {
        m_impl->in.clear();
        m_impl->inPos = 0;
    } else if (m_impl->inPos == m_impl->in.size()) {
        m_impl->in.clear();
        m_impl->inPos = 0;
    } else if (m_impl->inPos > 64 * 1024 && m_impl->inPos > m_impl->in.size() / 2) {
        m_impl->in.erase(m_impl->in.begin(), m_impl->in.begin() + static_cast<std::ptrdiff_t>(m_impl->inPos));
        m_impl->inPos = 0;
    }
    return len;
}

std::vector<uint8_t> CClientSession::TakeOutput() {
    std::vector<uint8_t> out;
    out.swap(m_impl->out);
    return out;
}

std::vector<SEvent> CClientSession::TakeEvents() {
    std::vector<SEvent> events;
    events.swap(m_impl->events);
    return events;
}

void CClientSession::Close(EFailure reason) {
    // kFailNone becomes kFailServerClosed; an already failed session keeps its first reason.
    m_impl->Fail(reason == kFailNone ? kFailServerClosed : reason);
}

bool CClientSession::IsConnected() const {
    return m_impl->state == kStNormal;
}
bool CClientSession::HasFailed() const {
    return m_impl->state == kStFailed;
}
EFailure CClientSession::Failure() const {
    return m_impl->failure;
}
const std::vector<uint8_t>& CClientSession::FailureText() const {
    return m_impl->failureText;
}

bool CClientSession::KeyEvent(uint32_t keysym, bool down) {
    // KeyEvent sends type 4, the down flag, two padding bytes and the keysym, and only when
    // connected and not view-only.
    if (!IsConnected() || m_impl->config.viewOnly)
        return false;
    CByteWriter w(m_impl->out);
    w.U8(4);
    w.U8(down ? 1 : 0);
    w.U16(0);
    w.U32(keysym);
    return true;
}

bool CClientSession::QemuKeyEvent(uint32_t keysym, uint32_t scancode, bool down) {
    // Sends type 255 with subtype 0, the down flag as 16 bits, the keysym and the scancode, and
    // only after the server announced the pseudo-encoding.
    if (!IsConnected() || m_impl->config.viewOnly || !m_impl->qemuKeys)
        return false;
    CByteWriter w(m_impl->out);
    w.U8(255);
    w.U8(0);
    w.U16(down ? 1 : 0);
    w.U32(keysym);
    w.U32(scancode);
    return true;
}

bool CClientSession::PointerEvent(int x, int y, uint8_t buttons) {
    if (!IsConnected() || m_impl->config.viewOnly)
        return false;
    // Coordinates are clamped to the framebuffer: with a width of 800, x = -5 becomes 0 and x =
    // 900 becomes 799.
    x = std::max(0, std::min(x, m_impl->fb.width - 1));
    y = std::max(0, std::min(y, m_impl->fb.height - 1));
    CByteWriter w(m_impl->out);
    w.U8(5);
    w.U8(buttons);
    w.U16(static_cast<uint16_t>(x));
    w.U16(static_cast<uint16_t>(y));
    return true;
}

bool CClientSession::ClientCutText(const uint8_t* latin1, size_t len) {
    // A null pointer is allowed only with a zero length; the text is sent as type 6, three padding
    // bytes, a 32-bit length and the bytes.
    if (!IsConnected() || m_impl->config.viewOnly || len > kMaxCutTextBytes || (len && !latin1))
        return false;
    CByteWriter w(m_impl->out);
    w.U8(6);
    w.Zeros(3);
    w.U32(static_cast<uint32_t>(len));
    w.Bytes(latin1, len);
    return true;
}

void CClientSession::SetViewOnly(bool viewOnly) {
    // Takes effect for later input calls; messages already in out stay there.
    m_impl->config.viewOnly = viewOnly;
}

bool CClientSession::RequestUpdate(bool incremental) {
    if (!IsConnected())
        return false;
    m_impl->SendRequest(incremental);
    return true;
}

bool CClientSession::SupportsQemuKeys() const {
    return m_impl->qemuKeys;
}
const CFramebuffer& CClientSession::Framebuffer() const {
    return m_impl->fb;
}
const SCursor& CClientSession::Cursor() const {
    return m_impl->cursor;
}

std::string CClientSession::VersionText() const {
    // Gives "3.3", "3.7" or "3.8", or an empty string before the version is answered.
    return m_impl->minor ? "3." + std::to_string(m_impl->minor) : std::string();
}

int CClientSession::SecurityType() const {
    return m_impl->securityType;
}
const std::vector<uint8_t>& CClientSession::DesktopName() const {
    return m_impl->name;
}
const SPixelFormat& CClientSession::PixelFormat() const {
    return m_impl->profile.format;
}
const SPixelFormat& CClientSession::ServerPixelFormat() const {
    return m_impl->serverFormat;
}
const std::vector<int32_t>& CClientSession::RequestedEncodings() const {
    return m_impl->profile.encodings;
}

std::vector<int32_t> CClientSession::SeenEncodings() const {
    // The numbers come out in ascending order because they are taken from a std::set.
    return std::vector<int32_t>(m_impl->seen.begin(), m_impl->seen.end());
}

uint64_t CClientSession::BytesReceived() const {
    return m_impl->bytesReceived;
}
uint64_t CClientSession::UpdatesCompleted() const {
    return m_impl->updates;
}

} // namespace nxrfb
