// Clouds: paints soft seeded clouds over the picture. A fractal noise picks a
// level for every pixel, the level mixes a low and a high colour, and the mix
// replaces the pixel or is blended with it (difference or average).
#include "frame/frame.h"
#include "texture/noisepaint.h"

namespace fx {
namespace {

constexpr uint32_t kMaxMode = CLOUDS_AVERAGE;
constexpr uint32_t kMaxFrequency = 16;
constexpr uint32_t kMaxOctaves = 16;
constexpr uint32_t kMaxOpacity = 100;

// The level is the noise itself.
struct CloudLevels {
    int32_t maximum = 255;
    int Prepare(const RECT &, int32_t m, int32_t) {
        maximum = m;
        return RC_SUCCESS;
    }
    CloudLevels BeginRow(int32_t, int32_t) const { return *this; }
    int32_t Level(double value, int32_t) const { return NoiseLevel(value, maximum); }
};

NoiseBlend CloudBlend(uint32_t mode) {
    switch (mode) {
    case CLOUDS_DIFFERENCE:
        return NoiseBlend::Difference;
    case CLOUDS_AVERAGE:
        return NoiseBlend::Average;
    default:
        return NoiseBlend::Replace;
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_CloudsBitmap(BitmapRecord *bitmap, uint32_t seed, uint32_t frequency, uint32_t octaves,
                                      uint32_t opacity, uint32_t lowColor, uint32_t highColor, uint32_t mode) {
    if (int rc = CheckBitmap(bitmap, checks::kNullSizeGrey); rc != RC_SUCCESS) return rc;
    if (mode > kMaxMode || frequency > kMaxFrequency || octaves > kMaxOctaves || opacity > kMaxOpacity)
        return RC_BAD_PARAMETER;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    NoiseSettings s;
    s.seed = seed;
    s.frequency = frequency;
    s.octaves = octaves;
    s.opacity = opacity;
    s.lowColor = lowColor;
    s.highColor = highColor;
    s.blend8 = s.blend16 = CloudBlend(mode);
    CloudLevels levels;
    return PaintNoise(bitmap, s, levels);
}
