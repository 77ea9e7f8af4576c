#include "rfb/RectDecoder.h"

namespace nxrfb {

struct CRectDecoder::SState {};
CRectDecoder::CRectDecoder() : m_state(new SState) {}
CRectDecoder::~CRectDecoder() = default;
bool CRectDecoder::Handles(int32_t) { return false; }
bool CRectDecoder::Begin(int32_t, const SRect&, const CFramebuffer&) { return false; }
EDecode CRectDecoder::Step(CByteReader&, const CPixelConverter&, const CFramebuffer&) { return EDecode::Error; }

} // namespace nxrfb
