// What each quality level asks the server for.
#pragma once
#include <cstdint>
#include <vector>

#include "rfb/PixelFormat.h"

namespace nxrfb {

enum EQuality { kQualityHigh = 0, kQualityMid = 1, kQualityLow = 2, kQualityNone = 3 };

struct SQualityProfile {
    SPixelFormat format;
    std::vector<int32_t> encodings; // in order of preference, pseudo-encodings included
};

// Levels outside 0..3 are taken as HI. forceEncoding >= 0 puts that single encoding in place
// of the level's real encodings (a test hook); the pseudo-encodings stay.
SQualityProfile QualityProfile(int level, int forceEncoding = -1);

} // namespace nxrfb
