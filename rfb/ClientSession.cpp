#include "rfb/ClientSession.h"

namespace nxrfb {

struct CClientSession::SImpl {
    CFramebuffer fb;
    SCursor cursor;
    std::vector<uint8_t> empty;
    SPixelFormat format;
    std::vector<int32_t> encodings;
};

CClientSession::CClientSession(const SSessionConfig&, IDesCipher*, IJpegDecoder*) : m(new SImpl) {}
CClientSession::~CClientSession() = default;
size_t CClientSession::Feed(const uint8_t*, size_t) { return 0; }
std::vector<uint8_t> CClientSession::TakeOutput() { return {}; }
std::vector<SEvent> CClientSession::TakeEvents() { return {}; }
void CClientSession::Close(EFailure) {}
bool CClientSession::IsConnected() const { return false; }
bool CClientSession::HasFailed() const { return false; }
EFailure CClientSession::Failure() const { return kFailNone; }
const std::vector<uint8_t>& CClientSession::FailureText() const { return m->empty; }
bool CClientSession::KeyEvent(uint32_t, bool) { return false; }
bool CClientSession::QemuKeyEvent(uint32_t, uint32_t, bool) { return false; }
bool CClientSession::PointerEvent(int, int, uint8_t) { return false; }
bool CClientSession::ClientCutText(const uint8_t*, size_t) { return false; }
bool CClientSession::RequestUpdate(bool) { return false; }
bool CClientSession::SupportsQemuKeys() const { return false; }
const CFramebuffer& CClientSession::Framebuffer() const { return m->fb; }
const SCursor& CClientSession::Cursor() const { return m->cursor; }
std::string CClientSession::VersionText() const { return {}; }
int CClientSession::SecurityType() const { return 0; }
const std::vector<uint8_t>& CClientSession::DesktopName() const { return m->empty; }
const SPixelFormat& CClientSession::PixelFormat() const { return m->format; }
const SPixelFormat& CClientSession::ServerPixelFormat() const { return m->format; }
const std::vector<int32_t>& CClientSession::RequestedEncodings() const { return m->encodings; }
std::vector<int32_t> CClientSession::SeenEncodings() const { return {}; }
uint64_t CClientSession::BytesReceived() const { return 0; }
uint64_t CClientSession::UpdatesCompleted() const { return 0; }

} // namespace nxrfb
