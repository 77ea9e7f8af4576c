/*
 * Builds the pixel format and the encoding list, in order of preference, for a quality level. A
 * recognised forced encoding replaces that list, and the same six pseudo-encodings are then
 * appended in every case.
 */
#include "rfb/Quality.h"

#include "rfb/RectDecoder.h"

namespace nxrfb {

SQualityProfile QualityProfile(int level, int forceEncoding) {
    SQualityProfile p;
    std::vector<int32_t>& e = p.encodings;
    switch (level) {
    case kQualityMid:
        p.format = SPixelFormat::Rgb565();
        e = {kEncZrle, kEncTight, kEncCopyRect, kEncRaw};
        break;
    case kQualityLow:
        p.format = SPixelFormat::Rgb888();
        e = {kEncTight, kEncZrle, kEncCopyRect, kEncRaw, kEncJpegQualityLow + 2, kEncCompressLevel0 + 9};
        break;
    default:
        p.format = SPixelFormat::Rgb888();
        e = {kEncZrle, kEncHextile, kEncCopyRect, kEncRaw};
        break;
    }
    // Any other forceEncoding, including the default -1, keeps the level's list.
    if (forceEncoding == kEncRaw || forceEncoding == kEncHextile || forceEncoding == kEncZrle ||
        forceEncoding == kEncTight)
        e = {forceEncoding};
    e.insert(e.end(), {kEncDesktopSize, kEncExtendedDesktopSize, kEncLastRect, kEncCursor, kEncDesktopName,
                       kEncQemuExtendedKey});
    return p;
}

} // namespace nxrfb
